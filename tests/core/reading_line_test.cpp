/*
 * Holds the log line of a reading to the same text in both directions. One table feeds lines to
 * the extractors and compares the fields they return; another builds lines from decoded readings
 * and compares the full text, and both share one example line. The other tests cover the date
 * formats and the lookup of an output by its position. Lengths and positions in the output field
 * count UTF-8 characters, which the Cyrillic inputs tell apart from bytes.
 */
#include "core/log/reading_line.h"
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace inc {
namespace {

// The status words are glued to the time by underscores, so a split at blanks leaves them in the
// time word.
const std::string kExample =
    "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки";

struct ExtractCase {
  const char* name;
  std::string line;
  std::string t1, t2, t3, hm, outs, date, time;
  // The digits expected at output positions 2 and 4: "_2__5___" gives true and false.
  bool n, hmOut;
};

class ExtractorTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractorTest, EveryExtractor) {
  const auto& c = GetParam();
  EXPECT_EQ(get_T1(c.line), c.t1);
  EXPECT_EQ(get_T2(c.line), c.t2);
  EXPECT_EQ(get_T3(c.line), c.t3);
  EXPECT_EQ(get_HM(c.line), c.hm);
  EXPECT_EQ(get_outs(c.line), c.outs);
  EXPECT_EQ(get_date(c.line), c.date);
  EXPECT_EQ(get_time(c.line), c.time);
  EXPECT_EQ(get_N(c.line), c.n);
  EXPECT_EQ(get_HmOut(c.line), c.hmOut);
}

// Without an equals sign the numeric fields take the first word, and outs takes the text itself.
// Decimal points come back as commas, and outs may contain blanks: "note=1 2" gives "1 2".
INSTANTIATE_TEST_SUITE_P(
    Lines, ExtractorTest,
    ::testing::Values(
        ExtractCase{"Example", kExample, "37,5", "37,4", "25,1", "55", "_2__5___", "14.12.24",
                    "10:15:30_Проветривание_Лотки", true, false},
        ExtractCase{"DecimalPoint", "T1=37.5  T2=37.4375  T3=25.1  HM=5  OUT=___4____  01.02.25 23:59:59",
                    "37,5", "37,4375", "25,1", "5", "___4____", "01.02.25", "23:59:59", false, true},
        ExtractCase{"Empty", "", "", "", "", "", "", "", "", false, false},
        ExtractCase{"NoFieldsAtAll", "abc", "abc", "abc", "abc", "abc", "abc", "abc", "abc", false, false},
        ExtractCase{"Comment", ";  note=1 2", "1", "1", "1", "1", "1 2", "2", "2", false, false},
        ExtractCase{"SurroundingBlanksAndTabs",
                    " \tT1=05,5  T2=05,5  T3=00,0  HM=0  OUT=12345678  31.12.99 00:00:00_АВАРИЯ!\t", "05,5",
                    "05,5", "00,0", "0", "12345678", "31.12.99", "00:00:00_АВАРИЯ!", true, true},
        // Fewer words than the date needs: the last remaining word comes back.
        ExtractCase{"ShortLine", "one two", "one", "one", "one", "one", "one two", "two", "two", false,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each of these letters is two bytes in UTF-8, so a cut after eight bytes would leave four letters
// instead of eight. A shorter value comes back as it is.
TEST(ExtractOuts, CountsCharactersNotBytes) {
  EXPECT_EQ(get_outs("OUT=ЖЖЖЖЖЖЖЖЖЖ"), "ЖЖЖЖЖЖЖЖ");
  EXPECT_EQ(get_outs("OUT=Ж_"), "Ж_");
}

struct LineCase {
  const char* name;
  Reading reading;
  char separator;
  std::string line;
};

class BuildLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(BuildLineTest, FieldsInOrder) {
  const auto& c = GetParam();
  std::string line;
  buildReadingLine(line, c.reading, {2024, 12, 14, 10, 15, 30}, NumberFormat(c.separator));
  EXPECT_EQ(line, c.line);
}

// Bit 0 of the output byte is position 1: 0x12 has bits 1 and 4 set and gives "_2__5___". With the
// last field false, T1 and T2 get four decimals while T3 keeps one. The whole part is padded to
// two digits, but HM is not padded.
INSTANTIATE_TEST_SUITE_P(
    Lines, BuildLineTest,
    // clang-format off
    ::testing::Values(
        LineCase{"Example", {37.5, 37.4, 25.1, 55, 0x12, 0x04, true}, ',', kExample},
        LineCase{"DecimalPoint", {37.5, 37.4, 25.1, 55, 0x12, 0x04, true}, '.',
                 "T1=37.5  T2=37.4  T3=25.1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки"},
        LineCase{"RoundingOff", {37.5625, 37.4375, 25.1, 55, 0x12, 0x04, false}, ',',
                 "T1=37,5625  T2=37,4375  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки"},
        LineCase{"AllOffLeadingZeros", {5.5, 0, 0.5, 0, 0x00, 0x00, true}, ',',
                 "T1=05,5  T2=00,0  T3=00,5  HM=0  OUT=________  14.12.24 10:15:30"},
        LineCase{"BothTrayOutputsGiveOneWord", {37, 37, 25, 255, 0x30, 0x00, true}, ',',
                 "T1=37,0  T2=37,0  T3=25,0  HM=255  OUT=____56__  14.12.24 10:15:30_Лотки"},
        LineCase{"EveryStatusWordInOrder", {4095.9375, 0, 6553.5, 1, 0xFF, 0x1F, false}, ',',
                 "T1=4095,9375  T2=00,0000  T3=6553,5  HM=1  OUT=12345678  14.12.24 10:15:30"
                 "_Охлаждение_Проветривание_СнижениеВлажности_Авар.Охлаждение_Лотки_АВАРИЯ!"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(DateFormats, TwoDigitFieldsAndIsoFileDate) {
  const LocalDateTime t{2024, 3, 9, 7, 5, 1};
  EXPECT_EQ(formatDate(t), "09.03.24");
  EXPECT_EQ(formatTime(t), "07:05:01");
  EXPECT_EQ(formatIsoDate(t), "2024-03-09");
}

// OUT positions count characters, not bytes: a typed Cyrillic letter before the digit must
// not shift it.
TEST(OutFlags, PositionsCountCharacters) {
  EXPECT_TRUE(get_N("OUT=Ж2______"));
  EXPECT_TRUE(get_HmOut("OUT=ЖЖЖ4"));
  // The digit is the third character although it is the fifth byte, so position 4 is empty and
  // counts as off.
  EXPECT_FALSE(get_HmOut("OUT=ЖЖ4"));
  EXPECT_FALSE(get_N("OUT=_"));
  EXPECT_EQ(nthChar("aЖb", 2), "Ж");
  EXPECT_EQ(nthChar("aЖb", 3), "b");
  // Positions start at 1, and one past the end gives an empty string.
  EXPECT_EQ(nthChar("aЖb", 4), "");
  EXPECT_TRUE(outputOn("____5___", 5));
  EXPECT_FALSE(outputOn("____5___", 6));
  EXPECT_FALSE(outputOn("1234567", 8));
}

}  // namespace
}  // namespace inc
