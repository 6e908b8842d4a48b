// The journal's own format: what a run that died left, read back, and what the next start does
// with it for each moment a save can be cut off at.
#include "core/log/journal.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/cp1251.h"

namespace inc::journal {
namespace {

std::string records(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) appendReading(out, l);
  return out;
}

TEST(Journal, ReadingsComeBackAsTheDailyFileFramesThemInItsEncoding) {
  const std::string bytes = records({"12:00:01 T1=37,5  Лотки", "12:00:02 T1=37,6"});
  EXPECT_EQ(bytes, utf8ToCp1251("12:00:01 T1=37,5  Лотки") + "\n12:00:02 T1=37,6\n");
  const Contents c = parse(bytes);
  EXPECT_EQ(c.readings, 2u);
  EXPECT_EQ(c.dailyBytes, "\r\n" + utf8ToCp1251("12:00:01 T1=37,5  Лотки") + "\r\n12:00:02 T1=37,6");
  EXPECT_FALSE(c.fold);
  EXPECT_EQ(c.recordsEnd, bytes.size());
}

// What a death or a power cut may leave at the end: half a record (never shown, so never owed),
// zeros where the file system had not written yet, a fold record of its own.
TEST(Journal, LeavesOutWhatIsNoWholeReading) {
  const std::string whole = records({"a1", "a2"});
  struct Case {
    const char* name;
    std::string tail;
    std::size_t readings;
  } cases[] = {
      {"cut-off record", "a3 no line end", 2},
      {"zeros", std::string("\0\0\0\0\n", 5), 2},
      {"empty line", "\n", 2},
      {"carriage return", "a\r3\n", 2},
      {"whole third", "a3\n", 3},
  };
  for (const Case& c : cases) {
    const Contents got = parse(whole + c.tail);
    EXPECT_EQ(got.readings, c.readings) << c.name;
    EXPECT_EQ(got.recordsEnd, c.readings == 3 ? whole.size() + 3 : whole.size()) << c.name;
  }
}

TEST(Journal, FoldRecordIsReadBackAndEndsTheReadings) {
  const Fold fold{"2024-12-14.txt", 1234, 56};
  const std::string bytes = records({"a1", "a2"}) + foldRecord(fold);
  const Contents c = parse(bytes);
  ASSERT_TRUE(c.fold);
  EXPECT_EQ(*c.fold, fold);
  EXPECT_EQ(c.readings, 2u);
  EXPECT_EQ(c.recordsEnd, records({"a1", "a2"}).size());

  // A fold record cut off, or garbled, is no fold.
  EXPECT_FALSE(parse(records({"a1"}) + foldRecord(fold).substr(0, 10)).fold);
  EXPECT_FALSE(parse(records({"a1"}) + "\x01" "fold x 1 a.txt\n").fold);
  EXPECT_FALSE(parse(records({"a1"}) + "\x01" "fold 1 2 \n").fold);
}

// The day's file's size after a death, against the fold's record of it: each moment a save can
// be cut off at gives the one action that puts every reading in the file exactly once.
TEST(Journal, RecoveryFollowsHowFarTheSaveGot) {
  const std::string readings = records({"a1", "a2"});
  const Contents noFold = parse(readings);
  const Contents folding = parse(readings + foldRecord({"2024-12-14.txt", 100, 8}));
  struct Case {
    const char* moment;
    const Contents* contents;
    std::optional<std::uint64_t> fileSize;
    Recovery wanted;
  } cases[] = {
      {"between saves", &noFold, std::nullopt, Recovery::Append},
      {"fold recorded, file untouched", &folding, 100, Recovery::Append},
      {"fold recorded, file missing", &folding, std::nullopt, Recovery::Append},
      {"file cut by someone else", &folding, 40, Recovery::Append},
      {"file written part-way", &folding, 103, Recovery::CutTornAndAppend},
      {"file written, journal not yet emptied", &folding, 108, Recovery::AlreadyInFile},
      {"file written and grown since", &folding, 150, Recovery::AlreadyInFile},
  };
  for (const Case& c : cases) EXPECT_EQ(recoveryFor(*c.contents, c.fileSize), c.wanted) << c.moment;
  EXPECT_EQ(recoveryFor(parse(""), std::nullopt), Recovery::Nothing);
  EXPECT_EQ(recoveryFor(parse("half a rec"), std::nullopt), Recovery::Nothing);
}

}  // namespace
}  // namespace inc::journal
