// Column copies to the clipboard, Clear, and the legend of the OUT characters.
#include <gtest/gtest.h>

#include <string>

#include "core/log/log_clipboard.h"
#include "core/text/cp1251.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::StationRig;
using test::TempDir;

struct ColumnCase {
  const char* name;
  // A plain function pointer, so the log's field extractors go to copyColumn directly, without a
  // wrapper.
  std::string (*extract)(std::string_view);
  // Whole clipboard text, with the CR LF after the last value included.
  std::string expected;
};

class ColumnCopyTest : public ::testing::TestWithParam<ColumnCase> {};

// A log as after opening a daily file: an empty first line, a line written with decimal points,
// a comment and a typed word.
TEST_P(ColumnCopyTest, OneValuePerLineEveryLineEndsWithCrLf) {
  const auto& c = GetParam();
  StationRig rig;
  // The first reading has decimal points and the second has commas, yet both must come out with
  // commas: T1=37.5 is copied as 37,5, while 05,5 keeps its leading zero.
  rig.log.replaceAll({"", "T1=37.5  T2=37.4375  T3=25.1  HM=55  OUT=_2__5___  14.12.24 10:15:30",
                      "T1=05,5  T2=36,0  T3=20,0  HM=9  OUT=________  14.12.24 10:15:31", "abc"},
                     false);
  rig.station.copyColumn(c.extract);
  // The column must arrive in a single clipboard write, not one per line.
  EXPECT_EQ(rig.clipboard.sets, 1);
  EXPECT_EQ(rig.clipboard.text, c.expected);
}

// Four log lines give four values in each column. The empty line stays as a bare CR LF, and "abc",
// which has no equals sign, is copied whole, so rows keep matching log lines.
INSTANTIATE_TEST_SUITE_P(Columns, ColumnCopyTest,
                         ::testing::Values(ColumnCase{"T1", get_T1, "\r\n37,5\r\n05,5\r\nabc\r\n"},
                                           ColumnCase{"T2", get_T2, "\r\n37,4375\r\n36,0\r\nabc\r\n"},
                                           ColumnCase{"T3", get_T3, "\r\n25,1\r\n20,0\r\nabc\r\n"},
                                           ColumnCase{"HM", get_HM, "\r\n55\r\n9\r\nabc\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnCopy, EmptyLogLeavesTheClipboardAsItWas) {
  StationRig rig;
  // With no lines there is nothing to set, so the earlier clipboard content must survive all four
  // copies.
  for (auto extract : {get_T1, get_T2, get_T3, get_HM}) rig.station.copyColumn(extract);
  EXPECT_EQ(rig.clipboard.sets, 0);
  EXPECT_EQ(rig.clipboard.text, "what was there before");
}

TEST(ColumnCopy, DecodedReadingsCopyAsShown) {
  StationRig rig;
  rig.feed(test::exampleFrame());
  // The raw 99 is in tenths and is shown padded to two whole digits, hence 09,9 below.
  rig.feed(test::telemetryFrame(0, 0, 601, 600, 99, 100));
  rig.station.copyColumn(get_T3);
  EXPECT_EQ(rig.clipboard.text, "25,1\r\n09,9\r\n");
}

struct ClearRig : StationRig {
  TempDir tmp;
  ClearRig() {
    station.setDailyLogDirectory(tmp / "log");
    // A non-empty status, so that its clearing can be seen.
    display.status = "C:/some/opened/file.txt";
  }
  // The name follows the rig clock's date, 14.12.24; a test that moves the day needs another path.
  fs::path dayFile() const { return tmp / "log" / "2024-12-14.txt"; }
};

TEST(Clear, SavesFirstThenEmptiesCurvesLinesAndStatus) {
  ClearRig rig;
  rig.feed(test::exampleFrame());
  rig.station.savePending();  // today's file exists
  // A different second makes this line differ from the one already in the file, so finding it
  // later proves that Clear saved it.
  rig.clock.t.second = 31;
  rig.feed(test::exampleFrame());
  const std::string pendingLine = rig.log.line(0);
  // Without points beforehand, the zero sizes checked after Clear would prove nothing.
  ASSERT_GT(rig.station.graph().chart().curve(0).size(), 0u);

  rig.station.clearLog();
  for (int i = 0; i < ChartModel::kCurveCount; ++i)
    EXPECT_EQ(rig.station.graph().chart().curve(i).size(), 0u) << "curve " << i;
  // The file holds Windows-1251 bytes while log lines are UTF-8, so the line is converted before
  // the search.
  EXPECT_NE(readBytes(rig.dayFile()).find(utf8ToCp1251(pendingLine)), std::string::npos);
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_FALSE(rig.log.modified());
  EXPECT_EQ(rig.display.status, "");
  EXPECT_TRUE(rig.station.pendingLogText().empty());
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[0], 37.5);  // the arrays stay

  // T1 is sent in sixteenths of a degree: 608 / 16 = 38.0.
  rig.feed(test::telemetryFrame(0, 0, 608, 600, 250, 50));
  EXPECT_EQ(rig.log.lineCount(), 1u);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[0], 38.0);  // line 0 again, slot 0 again
}

TEST(Clear, OnADayWithoutAFileTheSaveCreatesItAndClearsTheLinesFirst) {
  ClearRig rig;
  rig.feed(test::exampleFrame());
  const std::string line = rig.log.line(0);
  rig.station.clearLog();
  // Each pending line is preceded by its break, so a new file begins with CR LF and has none at
  // the end.
  EXPECT_EQ(readBytes(rig.dayFile()), "\r\n" + utf8ToCp1251(line));
  EXPECT_EQ(rig.log.lineCount(), 0u);
}

TEST(Legend, EightLinesJoinedByCrLfNothingAfterTheLast) {
  StationRig rig;
  rig.station.showOutputLegend();
  // Stops the test before messages[0] is read from an empty list.
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_EQ(rig.dialogs.messages[0],
            "1 - Звуковая сигнализация\r\n"
            "2 - Включение вывода нагрев воды\r\n"
            "3 - Разность между \u0422"
            "1 и \u0422"
            "2\r\n"
            "4 - Увлажнение включено\r\n"
            "5 - Движение\r\n"
            "6 - Реверс\r\n"
            "7 - Включение вывода аварийного охлаждения\r\n"
            "8 - Включение вывода аварийного реле");
}

}  // namespace
}  // namespace inc
