#include "core/log/log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/cp1251.h"

namespace inc {
namespace {

LogLineCollector collectInPieces(std::string_view bytes, std::size_t piece) {
  LogLineCollector c;
  for (std::size_t at = 0; at < bytes.size(); at += piece) c.feed(bytes.substr(at, piece));
  return c;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
};

// Whatever the pieces, the lines are those Open decodes from the whole file.
TEST(LogLineCollector, AgreesWithOpenForAnySplit) {
  const DecodeCase cases[] = {
      {"Empty", ""},
      {"OneLineNoBreak", "T1=37,5"},
      {"EveryBreakKind", "a\r\nb\rc\nd\r\r\ne\n\r"},
      {"BreaksOnly", "\r\n\r\n\n\r"},
      {"Cp1251", "\xcd\xe0\xe3\xf0\xe5\xe2 \xc0\xc2\xc0\xd0\xc8\xdf!\r\n\x98\xff"},
      {"ByteOrderMarkAndUtf8", "\xEF\xBB\xBF\xd0\x9b\xd0\xbe\xd1\x82\xd0\xba\xd0\xb8\r\n\xe2\x82\xac"},
      {"ByteOrderMarkThenNotUtf8", "\xEF\xBB\xBF\xd0\x9b\r\n\xcd\xe0\xe3"},
      {"ByteOrderMarkCutSequenceAtEnd", "\xEF\xBB\xBFok\r\n\xd0"},
      {"ByteOrderMarkOnly", "\xEF\xBB\xBF"},
      {"HalfAByteOrderMark", "\xEF\xBB"},
      {"Overlong", "\xEF\xBB\xBF\xC0\xAF"},
      {"Surrogate", "\xEF\xBB\xBF\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    const LogFileLines whole = decodeLogFile(c.bytes);
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, c.bytes.size() + 1}) {
      LogLineCollector collector = collectInPieces(c.bytes, piece);
      const LogFileLines got = collector.finish();
      EXPECT_EQ(got.lines, whole.lines) << c.name << " in pieces of " << piece;
      EXPECT_EQ(got.endsWithBreak, whole.endsWithBreak) << c.name << " in pieces of " << piece;
      EXPECT_FALSE(collector.hasMoreLines());
    }
  }
}

TEST(LogLineCollector, KeepsAtMostTheLinesTheProgramHolds) {
  const std::size_t kMax = LogLineCollector::kMaxLines;
  std::string full;
  for (std::size_t i = 0; i < kMax; ++i) full += std::to_string(i) + "\r\n";

  LogLineCollector exact = collectInPieces(full, 4096);
  EXPECT_TRUE(exact.wantsMore());
  EXPECT_EQ(exact.finish().lines.size(), kMax);
  EXPECT_FALSE(exact.hasMoreLines());

  LogLineCollector over = collectInPieces(full + "one more", 4096);
  EXPECT_FALSE(over.wantsMore());  // nothing later can change what was kept
  const LogFileLines kept = over.finish();
  ASSERT_EQ(kept.lines.size(), kMax);
  EXPECT_EQ(kept.lines.back(), std::to_string(kMax - 1));
  EXPECT_TRUE(over.hasMoreLines());

  // With a byte order mark the encoding is judged on the whole file: a byte that is no UTF-8
  // after the last kept line makes every kept line Windows-1251.
  LogLineCollector marked = collectInPieces("\xEF\xBB\xBF\xd0\x9b\r\n" + full, 4096);
  EXPECT_TRUE(marked.wantsMore());
  marked.feed("\xff");
  EXPECT_FALSE(marked.wantsMore());
  EXPECT_EQ(marked.finish().lines.front(), cp1251ToUtf8("\xd0\x9b"));
}

TEST(LogLineCollector, CutsLinesNoReadingComesNear) {
  const std::size_t kLong = LogLineCollector::kMaxLineBytes;
  const std::string longLine(kLong * 3 + 5, 'x');
  LogLineCollector c = collectInPieces("first\r\n" + longLine + "\r\nlast\r\n", 1000);
  const LogFileLines got = c.finish();
  ASSERT_EQ(got.lines.size(), 3u);
  EXPECT_EQ(got.lines[1], std::string(kLong, 'x'));
  EXPECT_EQ(got.lines[2], "last");
  EXPECT_EQ(c.cutLines(), 1u);
  EXPECT_EQ(c.firstCutLine(), 1u);

  // A UTF-8 line is cut between characters, never inside one.
  std::string utf8 =
      "\xEF\xBB\xBF"
      "a";
  while (utf8.size() < kLong + 10) utf8 += "\xd0\x9b";
  LogLineCollector u = collectInPieces(utf8, 7);
  const LogFileLines cut = u.finish();
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_EQ(cut.lines[0].size(), kLong - 1);
  EXPECT_TRUE(isValidUtf8(cut.lines[0]));
}

}  // namespace
}  // namespace inc
