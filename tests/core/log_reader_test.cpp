#include "core/log/log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/log_files.h"
#include "core/log/reading_log.h"
#include "core/text/cp1251.h"

namespace inc {
namespace {

// The two passes the commands make, each in pieces of `piece` bytes.
struct Split {
  std::vector<std::string> lines;
  bool endsWithBreak = false;
  bool stoppedAtLongLine = false;
};

Split splitInPieces(std::string_view bytes, std::size_t piece) {
  LogEncodingCheck check;
  for (std::size_t at = 0; at < bytes.size(); at += piece) check.feed(bytes.substr(at, piece));
  Split out;
  LogLineSplitter splitter(check.utf8(), [&out](std::string_view line) {
    out.lines.emplace_back(line);
    return true;
  });
  for (std::size_t at = 0; at < bytes.size(); at += piece) splitter.feed(bytes.substr(at, piece));
  splitter.finish();
  EXPECT_EQ(splitter.lineCount(), out.lines.size());
  out.endsWithBreak = splitter.endsWithBreak();
  out.stoppedAtLongLine = splitter.stoppedAtLongLine();
  return out;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
};

// Whatever the pieces, the lines are those Open decodes from the whole file.
TEST(LogLineSplitter, AgreesWithOpenForAnySplit) {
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
      const Split got = splitInPieces(c.bytes, piece);
      EXPECT_EQ(got.lines, whole.lines) << c.name << " in pieces of " << piece;
      EXPECT_EQ(got.endsWithBreak, whole.endsWithBreak) << c.name << " in pieces of " << piece;
      EXPECT_FALSE(got.stoppedAtLongLine);
    }
  }
}

// The window's Open keeps every line of a file, also those past the value slots; so does the
// splitter. With a byte order mark the encoding is judged on the whole file: a byte that is no
// UTF-8 after the last slot's line makes every line Windows-1251, the first one too.
TEST(LogLineSplitter, EveryLinePastTheValueSlotsComesOut) {
  const std::size_t kSlots = ValueArrays::kSlots;
  std::string full;
  for (std::size_t i = 0; i < kSlots + 3; ++i) full += std::to_string(i) + "\r\n";
  const Split plain = splitInPieces(full + "last", 4096);
  ASSERT_EQ(plain.lines.size(), kSlots + 4);
  EXPECT_EQ(plain.lines[kSlots], std::to_string(kSlots));
  EXPECT_EQ(plain.lines.back(), "last");

  const std::string marked = "\xEF\xBB\xBF\xd0\x9b\r\n" + full;
  EXPECT_EQ(splitInPieces(marked, 4096).lines.front(), "Л");
  const Split spoiled = splitInPieces(marked + "\xff", 4096);
  EXPECT_EQ(spoiled.lines.front(), cp1251ToUtf8("\xd0\x9b"));
  EXPECT_EQ(spoiled.lines.back(), "я");
}

// A long line comes out whole, as Open keeps it; a line no log could hold stops the reading
// instead of taking all memory.
TEST(LogLineSplitter, LongLinesWholeEndlessOneStops) {
  const std::string longLine(100000, 'x');
  const Split got = splitInPieces("first\r\n" + longLine + "\r\nlast\r\n", 1000);
  ASSERT_EQ(got.lines.size(), 3u);
  EXPECT_EQ(got.lines[1], longLine);
  EXPECT_EQ(got.lines[2], "last");

  for (std::size_t piece : {std::size_t{1} << 16, LogLineSplitter::kMaxLineBytes + 10}) {
    std::vector<std::string> lines;
    LogLineSplitter splitter(false, [&](std::string_view line) {
      lines.emplace_back(line.substr(0, 10));
      return true;
    });
    splitter.feed("first\n");
    const std::string endless(LogLineSplitter::kMaxLineBytes + 1, 'z');
    for (std::size_t at = 0; at < endless.size() && splitter.feed(endless.substr(at, piece)); at += piece) {
    }
    EXPECT_FALSE(splitter.feed("\nnext\n")) << piece;
    EXPECT_FALSE(splitter.finish()) << piece;
    EXPECT_TRUE(splitter.stoppedAtLongLine()) << piece;
    EXPECT_EQ(splitter.lineCount(), 1u) << piece;
    EXPECT_EQ(lines, std::vector<std::string>{"first"}) << piece;
  }
}

// The reader of the lines may stop the reading: no line after that one comes.
TEST(LogLineSplitter, StopsWhenTheReaderSaysSo) {
  std::vector<std::string> lines;
  LogLineSplitter splitter(false, [&](std::string_view line) {
    lines.emplace_back(line);
    return lines.size() < 2;
  });
  EXPECT_FALSE(splitter.feed("a\nb\nc\nd"));
  EXPECT_FALSE(splitter.finish());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(splitter.stoppedAtLongLine());
}

}  // namespace
}  // namespace inc
