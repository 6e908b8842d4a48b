// The main window around its chart: curves built for a window of log lines, the scroll bars,
// the readout under the pointer with the floating window, colours and the popup menus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"

namespace inc {
namespace {

using test::FakeColorDialog;
using test::RecordingFloatingWindow;
using test::RecordingSettingsStore;

// Counts k seconds from midnight of 14 December 2024, so a test can compute the stamp of any line
// it wrote. For k = 100000, one day is taken off and 13600 seconds remain, giving 15 December
// 03:46:40. The day is not carried into the next month, so k has to stay below 18 * 86400.
LocalDateTime timeOf(long k) {
  return {2024,
          12,
          14 + static_cast<int>(k / 86400),
          static_cast<int>(k / 3600 % 24),
          static_cast<int>(k / 60 % 60),
          static_cast<int>(k % 60)};
}

// Station rig with the chart's three collaborators replaced by recording fakes. Each test builds
// its own, so labels, switches and the log start fresh. The curve numbers used throughout are 0, 1
// and 2 for T1, T2 and T3, 3 for the output, 4 and 5 for the crosshair, and 6 for HM.
struct ChartRig : test::StationRig {
  RecordingFloatingWindow floating;
  FakeColorDialog dialog;
  RecordingSettingsStore store;
  // Both references point into the station of the base class, which C++ constructs before these
  // members, so they are valid by the time the constructor body uses g.
  ChartPresenter& g = station.graph();
  ChartModel& chart = station.graph().chart();

  ChartRig() {
    g.setFloatingWindow(&floating);
    g.setColorDialog(&dialog);
    g.setSettingsStore(&store);
  }

  // n reading lines, line k stamped 00:00:00 + k seconds, with its slots written as the
  // decoder would: T1 = 30 + (k % 1000) / 100, output 2 on in every odd line.
  void fillLog(long n) {
    std::string line;
    auto& v = *values;
    for (long k = 0; k < n; ++k) {
      Reading r;
      r.t1 = 30 + (k % 1000) / 100.0;
      r.t2 = 31;
      r.t3 = 25;
      r.hm = static_cast<int>(k % 100);
      r.outputs = (k % 2) ? 0x02 : 0;
      buildReadingLine(line, r, timeOf(k), NumberFormat(','));
      log.append(line);
      // Lines beyond the last slot still go into the log but leave the arrays alone; without the
      // check the writes would run past their end. The PastTheSlots case relies on such a line.
      if (k < static_cast<long>(ValueArrays::kSlots)) {
        const auto s = static_cast<std::size_t>(k);
        v.T1Values[s] = r.t1;
        v.T2Values[s] = r.t2;
        v.T3Values[s] = r.t3;
        v.HmValues[s] = static_cast<std::uint8_t>(r.hm);
        // The slot holds the flag as 0 or 1, not the mask 0x02, because the output curve
        // multiplies it by the height.
        v.OutFlagValues[s] = static_cast<std::uint8_t>(k % 2);
      }
    }
  }

  // The pointer over the window position x (and some Y inside the plot).
  void pointAt(double x, int py = 100) { g.pointerAt(static_cast<int>(std::lround(chart.xToPixel(x))), py); }
};

// ---- curve building ------------------------------------------------------------------------

struct WindowCase {
  const char* name;
  long lines;
  int xScale;  // W = xScale + 50
  long a;
  double firstX;
  std::size_t points;
  long beginLine;  // -1: LabelBeginPoint keeps its text
  // Equals a while a is below W + 2, and a - W + 1 from there on. The cursor readout adds the
  // pointer's X to this number to find a log line.
  long windowFirst;
};

class BuildWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(BuildWindowTest, PointsLabelsAndWindowLines) {
  const auto& c = GetParam();
  ChartRig rig;
  rig.fillLog(c.lines);
  rig.g.setWindowLength(c.xScale);
  rig.g.showWindowEndingAt(c.a);

  EXPECT_EQ(rig.display.status, "");
  EXPECT_EQ(rig.g.windowNewestLine(), c.a);
  EXPECT_EQ(rig.g.windowFirstLine(), c.windowFirst);
  EXPECT_EQ(rig.g.endLabel().caption, formatTime(timeOf(c.a)));
  EXPECT_EQ(rig.g.endLabel().hint, formatDate(timeOf(c.a)));
  EXPECT_EQ(rig.display.endPoint.caption, formatTime(timeOf(c.a)));
  // A begin label that was not rewritten still shows its starting text, 00:00:00. The check of
  // sets below tells this apart from a rewrite with the same text.
  const std::string begin = c.beginLine < 0 ? "00:00:00" : formatTime(timeOf(c.beginLine));
  EXPECT_EQ(rig.g.beginLabel().caption, begin);
  EXPECT_EQ(rig.display.beginPoint.sets, c.beginLine < 0 ? 0 : 1);

  // Curves 0, 1, 2 and 6 get a point for the same lines, so one expected size and X range serves
  // them all.
  for (int curve : {0, 1, 2, 6}) {
    const ChartCurve& cv = rig.chart.curve(curve);
    ASSERT_EQ(cv.size(), c.points) << curve;
    EXPECT_DOUBLE_EQ(cv.x.front(), c.firstX);
    EXPECT_DOUBLE_EQ(cv.x.back(), c.firstX + static_cast<double>(c.points) - 1);
  }
  // Converts the first point's X back to its log line. For TenLines that is 9 - 150 + 1 + 140 = 0,
  // for OlderWindow 500 - 150 + 1 + 0 = 351. The Y values are then compared with the slots of
  // those lines.
  const long firstLine = c.a - rig.g.windowLength() + 1 + static_cast<long>(c.firstX);
  const auto& v = rig.station.values();
  EXPECT_DOUBLE_EQ(rig.chart.curve(0).y.front(), v.T1Values[static_cast<std::size_t>(firstLine)]);
  EXPECT_DOUBLE_EQ(rig.chart.curve(6).y.back(),
                   v.HmValues[static_cast<std::size_t>(firstLine) + c.points - 1]);
  EXPECT_EQ(rig.chart.curve(3).size(), 0u);  // the output curve is off
}

INSTANTIATE_TEST_SUITE_P(Windows, BuildWindowTest,
                         ::testing::Values(
                             // Shorter than the window: the newest reading still sits at X = W - 1.
                             WindowCase{"TenLines", 10, 100, 9, 140, 10, -1, 9},
                             WindowCase{"OneLine", 1, 100, 0, 149, 1, -1, 0},
                             // a = W + 1: lines 2 ... 151, the begin label still keeps its text.
                             WindowCase{"WPlusOne", 152, 100, 151, 0, 150, -1, 151},
                             // a = W + 2: the begin label shows line a - W + 1 = 3.
                             WindowCase{"WPlusTwo", 153, 100, 152, 0, 150, 3, 3},
                             WindowCase{"ShortestWindow", 1000, 0, 999, 0, 50, 950, 950},
                             WindowCase{"LongestWindow", 6000, 5000, 5999, 0, 5050, 950, 950},
                             WindowCase{"OlderWindow", 1000, 100, 500, 0, 150, 351, 351},
                             // Line 100000 has no slots: nothing is drawn for it.
                             WindowCase{"PastTheSlots", 100001, 100, 100000, 0, 149, 99851, 99851}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty log is not an error: the status stays empty, the end label and curves are cleared, and
// the newest line becomes -1.
TEST(BuildCurves, EmptyLogEmptiesTheEndLabelAndTheCurves) {
  ChartRig rig;
  rig.fillLog(200);
  rig.g.showWindowEndingAt(199);
  ASSERT_EQ(rig.chart.curve(0).size(), 150u);
  const std::string begin = rig.g.beginLabel().caption;
  rig.log.clear();
  rig.g.showWindowEndingAt(-1);
  EXPECT_EQ(rig.g.endLabel().caption, "");
  EXPECT_EQ(rig.g.endLabel().hint, "");
  EXPECT_EQ(rig.display.endPoint.caption, "");
  EXPECT_EQ(rig.g.beginLabel().caption, begin);
  for (int curve : {0, 1, 2, 3, 6}) EXPECT_EQ(rig.chart.curve(curve).size(), 0u);
  EXPECT_EQ(rig.g.windowNewestLine(), -1);
  EXPECT_EQ(rig.display.status, "");
}

TEST(BuildCurves, EmptyLinesAreSkippedCommentLinesAreNot) {
  ChartRig rig;
  rig.fillLog(10);
  std::vector<std::string> lines = rig.log.lines();
  lines[5] = "";
  lines[4] = "; a comment line";
  rig.log.replaceAll(lines, true);
  rig.g.showWindowEndingAt(9);
  const std::vector<double> expected{140, 141, 142, 143, 144, 146, 147, 148, 149};
  EXPECT_EQ(rig.chart.curve(0).x, expected);
  EXPECT_DOUBLE_EQ(rig.chart.curve(0).y[4], rig.station.values().T1Values[4]);
}

// The offset is parsed before anything else is touched, even with the output curve off. A bad text
// therefore leaves labels, window lines and curves as the previous rebuild made them, and only the
// status changes.
TEST(BuildCurves, OffsetNotANumberChangesNothing) {
  for (const char* bad : {"", "   ", "abc", "38,0,1", "1.2.3"}) {
    ChartRig rig;
    rig.fillLog(300);
    rig.g.showWindowEndingAt(299);
    const auto before = rig.chart.curve(0).y;
    const std::string endLabel = rig.g.endLabel().caption;
    const std::string beginLabel = rig.g.beginLabel().caption;
    // Counting the writes also catches a label rewritten with the text it already had.
    const int endSets = rig.display.endPoint.sets;

    rig.g.setOutputCurveOffsetText(bad);  // also while the output curve is off
    rig.g.showWindowEndingAt(200);
    EXPECT_EQ(rig.display.status, "Ошибка при построении графиков!") << bad;
    EXPECT_EQ(rig.g.windowNewestLine(), 299);
    EXPECT_EQ(rig.g.windowFirstLine(), 150);
    EXPECT_EQ(rig.g.endLabel().caption, endLabel);
    EXPECT_EQ(rig.g.beginLabel().caption, beginLabel);
    EXPECT_EQ(rig.display.endPoint.sets, endSets);
    EXPECT_EQ(rig.chart.curve(0).y, before);

    rig.g.setOutputCurveOffsetText("38.0");  // either decimal mark
    // Cleared by hand so that an empty status afterwards shows the second rebuild reported
    // nothing; the old message would otherwise still be there.
    rig.display.status.clear();
    rig.g.showWindowEndingAt(200);
    EXPECT_EQ(rig.display.status, "");
    EXPECT_EQ(rig.g.windowNewestLine(), 200);
  }
}

TEST(BuildCurves, EmptiedOffsetFailsEveryReading) {
  ChartRig rig;
  for (int i = 0; i < 5; ++i) rig.feed(test::exampleFrame());
  const auto before = rig.chart.curve(0).x;
  rig.g.setOutputCurveOffsetText("");
  for (int i = 0; i < 3; ++i) {
    // Without this reset the message of the first failure would satisfy the check for the later
    // readings too.
    rig.display.status.clear();
    rig.feed(test::exampleFrame());
    EXPECT_EQ(rig.display.status, "Ошибка при построении графиков!");
  }
  EXPECT_EQ(rig.log.lineCount(), 8u);  // the readings themselves are kept
  EXPECT_EQ(rig.g.windowNewestLine(), 4);
  EXPECT_EQ(rig.chart.curve(0).x, before);
}

// Unlike the offset, the height is read while the points are being added, after the first point of
// the other curves. The failure thus comes late: labels and window lines have moved, and each
// visible curve is cut to one point.
TEST(BuildCurves, HeightNotANumberLeavesOnePointPerCurve) {
  ChartRig rig;
  rig.fillLog(300);
  rig.g.showWindowEndingAt(299);
  rig.g.showOutputCurve(true);
  rig.g.showCurve(ChartPresenter::kCurveT2, false);
  rig.g.setOutputCurveHeightText("x");
  rig.g.showWindowEndingAt(250);
  EXPECT_EQ(rig.display.status, "Ошибка при построении графиков!");
  EXPECT_EQ(rig.g.windowNewestLine(), 250);  // labels and window lines came before the failure
  EXPECT_EQ(rig.g.endLabel().caption, formatTime(timeOf(250)));
  for (int curve : {0, 2, 6}) EXPECT_EQ(rig.chart.curve(curve).size(), 1u) << curve;
  // T2 was switched off before the rebuild, so it has no point at all, and the output curve fails
  // before getting its first.
  EXPECT_EQ(rig.chart.curve(1).size(), 0u);
  EXPECT_EQ(rig.chart.curve(3).size(), 0u);
  // Curves of a single point do not count as drawable.
  EXPECT_FALSE(rig.chart.hasDrawableCurve());

  // With the output curve off the height is never read.
  rig.display.status.clear();
  rig.g.showOutputCurve(false);
  rig.g.showWindowEndingAt(250);
  EXPECT_EQ(rig.display.status, "");
  EXPECT_EQ(rig.chart.curve(0).size(), 150u);
}

TEST(BuildCurves, OutputCurveIsOffsetPlusHeightTimesTheFlag) {
  struct Case {
    const char* offset;
    const char* height;
    double off, on;
  };
  // With offset 38 and height 0.5 the on-level is 38 + 0.5 * 1 = 38.5; a height of -0.5 gives
  // 37.5. Both decimal marks and surrounding blanks are accepted.
  const Case cases[] = {{"38,0", "0,5", 38.0, 38.5},
                        {"38.0", "-0,5", 38.0, 37.5},  // below the off-state
                        {" 40 ", "2", 40, 42}};
  for (const auto& c : cases) {
    ChartRig rig;
    rig.fillLog(20);
    rig.g.showOutputCurve(true);
    rig.g.setOutputCurveOffsetText(c.offset);
    rig.g.setOutputCurveHeightText(c.height);
    rig.g.showWindowEndingAt(19);
    const ChartCurve& out = rig.chart.curve(3);
    ASSERT_EQ(out.size(), 20u) << c.offset;
    EXPECT_DOUBLE_EQ(out.y[0], c.off);  // line 0: output off
    EXPECT_DOUBLE_EQ(out.y[1], c.on);   // line 1: output on
  }
}

// The switch is only remembered by showCurve; the points go when the next window is built, even if
// it is the same window.
TEST(BuildCurves, UncheckedCurveGoesAtTheNextRebuild) {
  ChartRig rig;
  rig.fillLog(20);
  rig.g.showWindowEndingAt(19);
  rig.g.showCurve(ChartPresenter::kCurveT2, false);
  EXPECT_EQ(rig.chart.curve(1).size(), 20u);  // not at once
  rig.g.showWindowEndingAt(19);
  EXPECT_EQ(rig.chart.curve(1).size(), 0u);
  EXPECT_EQ(rig.chart.curve(0).size(), 20u);
}

// The points are filled when the chart is next looked at, but from what the switches, the
// edits and the window held at the call: later changes wait for the next rebuild as before.
TEST(BuildCurves, FilledLaterAsTheyStoodAtTheCall) {
  ChartRig rig;
  rig.fillLog(300);
  rig.g.showOutputCurve(true);
  rig.g.showWindowEndingAt(299);
  // From here on every setting the rebuild used is changed before the curves are first read. Had
  // the fill used the new values, T2 would be empty, the output curve missing or at 10, and the
  // window only 60 long.
  rig.g.showCurve(ChartPresenter::kCurveT2, false);
  rig.g.showOutputCurve(false);
  rig.g.setOutputCurveOffsetText("10");
  rig.g.setWindowLength(10);
  EXPECT_EQ(rig.chart.curve(1).size(), 150u);
  ASSERT_EQ(rig.chart.curve(3).size(), 150u);
  EXPECT_DOUBLE_EQ(rig.chart.curve(3).y[0], 38.0);  // line 150: output off
  EXPECT_DOUBLE_EQ(rig.chart.curve(3).y[1], 38.5);  // line 151: output on
  EXPECT_DOUBLE_EQ(rig.chart.curve(0).x.back(), 149);
}

// Several rebuilds before anyone looks: the last one is what the chart shows.
TEST(BuildCurves, LastOfManyRebuildsIsShown) {
  ChartRig rig;
  rig.fillLog(300);
  for (long a = 100; a < 300; ++a) rig.g.showWindowEndingAt(a);
  rig.g.showWindowEndingAt(120);
  ASSERT_EQ(rig.chart.curve(0).size(), 121u);
  EXPECT_DOUBLE_EQ(rig.chart.curve(0).y.back(), 30 + 120 / 100.0);
}

TEST(BuildCurves, CrosshairCurvesAreLeftAlone) {
  ChartRig rig;
  rig.fillLog(20);
  // Two points put into the vertical crosshair curve by hand, as a pointer movement would leave
  // them. A rebuild must not clear them, since only the pointer handling maintains curves 4 and 5.
  rig.chart.AddPoint(4, 3, 30);
  rig.chart.AddPoint(4, 3, 50);
  rig.g.showWindowEndingAt(19);
  EXPECT_EQ(rig.chart.curve(4).size(), 2u);
}

TEST(BuildCurves, EveryDecodedReadingEndsTheWindow) {
  ChartRig rig;
  for (int i = 0; i < 3; ++i) rig.feed(test::telemetryFrame(0, 0x02, 600, 598, 251, 55));
  EXPECT_EQ(rig.g.windowNewestLine(), 2);
  const std::vector<double> xs{147, 148, 149};
  EXPECT_EQ(rig.chart.curve(0).x, xs);
  EXPECT_DOUBLE_EQ(rig.chart.curve(0).y.back(), 37.5);
  EXPECT_EQ(rig.g.endLabel().caption, "10:15:30");
  EXPECT_EQ(rig.g.endLabel().hint, "14.12.24");
}

// The edits follow the check box at once, while the curve itself waits for the next rebuild.
TEST(OutputCurveControls, CheckBoxEnablesTheEditsWithoutRebuilding) {
  ChartRig rig;
  rig.fillLog(20);
  rig.g.showWindowEndingAt(19);
  rig.g.showOutputCurve(true);
  EXPECT_EQ(rig.display.outputEditsEnabled, true);
  EXPECT_EQ(rig.chart.curve(3).size(), 0u);
  rig.g.showWindowEndingAt(19);
  EXPECT_EQ(rig.chart.curve(3).size(), 20u);
  rig.g.showOutputCurve(false);
  EXPECT_EQ(rig.display.outputEditsEnabled, false);
}

// The result depends on the separator the presenter was built with, not on the key typed: the rig
// uses a comma, the second presenter a point. Other keys pass through unchanged.
TEST(OutputCurveControls, KeyFilterTurnsEitherMarkIntoTheSeparator) {
  ChartRig rig;
  EXPECT_EQ(rig.g.outputCurveEditKey('.'), ',');
  EXPECT_EQ(rig.g.outputCurveEditKey(','), ',');
  EXPECT_EQ(rig.g.outputCurveEditKey('7'), '7');
  EXPECT_EQ(rig.g.outputCurveEditKey('-'), '-');
  VectorReadingLog log;
  auto values = ValueArrays::allocate();
  // Built without the rig; the null third dependency does not matter here because the key filter
  // needs only the number format.
  ChartPresenter pointGraph({&log, values.get(), nullptr}, NumberFormat('.'));
  EXPECT_EQ(pointGraph.outputCurveEditKey(','), '.');
}

// ---- navigation and scaling ----------------------------------------------------------------

TEST(ScrollBars, InitialRanges) {
  ChartRig rig;
  EXPECT_DOUBLE_EQ(rig.chart.MinXValue(), 0);
  EXPECT_DOUBLE_EQ(rig.chart.MaxXValue(), 150);
  EXPECT_DOUBLE_EQ(rig.chart.MinYValue(), 30);
  EXPECT_DOUBLE_EQ(rig.chart.MaxYValue(), 50);
  EXPECT_EQ(rig.chart.scale(), 101);
  EXPECT_EQ(rig.g.windowLength(), 150);
}

// In these cases minY = 110 - posY and maxY = minY + S, where S = 100 - gainY but at least 1.
// Positions 110 and 50 give 0 to 50. An upper end below zero is stored as 0, while the lower end
// may stay negative.
struct YBarCase {
  int posY, gainY;
  double minY, maxY;
};

class YBarsTest : public ::testing::TestWithParam<YBarCase> {};

// Both bars are applied in one call, which also puts the scale back to 101. Tests that need
// another scale must therefore set it after the band.
TEST_P(YBarsTest, RangeFromBothBars) {
  const auto& c = GetParam();
  ChartRig rig;
  rig.chart.SetScale(300);  // an operator's zoom, undone by the change
  rig.g.setValueBand(c.posY, c.gainY);
  EXPECT_DOUBLE_EQ(rig.chart.MinYValue(), c.minY);
  EXPECT_DOUBLE_EQ(rig.chart.MaxYValue(), c.maxY);
  EXPECT_EQ(rig.chart.scale(), 101);
  EXPECT_EQ(rig.g.posYPosition(), c.posY);
  EXPECT_EQ(rig.g.gainYPosition(), c.gainY);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, YBarsTest,
    ::testing::Values(YBarCase{80, 80, 30, 50}, YBarCase{120, 95, -10, 0},   // -5 is stored as 0
                      YBarCase{80, 100, 30, 31},                             // S = 1
                      YBarCase{0, 0, 110, 210}, YBarCase{120, 100, -10, 0},  // -9 is stored as 0
                      YBarCase{110, 50, 0, 50}),
    [](const auto& info) {
      return "Pos" + std::to_string(info.param.posY) + "Gain" + std::to_string(info.param.gainY);
    });

// The axis and the bar's page step change immediately, but the points wait for a rebuild, here
// started by the scroll. The page step is the bar position itself (0 or 5000), not the window
// length (50 or 5050).
TEST(ScrollBars, XScaleSetsTheRangeAtOnceButNotTheCurves) {
  ChartRig rig;
  rig.fillLog(1000);
  rig.g.showWindowEndingAt(999);
  rig.g.setWindowLength(0);
  EXPECT_DOUBLE_EQ(rig.chart.MaxXValue(), 50);
  EXPECT_EQ(rig.chart.scale(), 101);
  EXPECT_EQ(rig.display.allGrafLargeChange, 0);
  EXPECT_EQ(rig.chart.curve(0).size(), 150u);  // still X 0 ... 149 until the next rebuild
  EXPECT_DOUBLE_EQ(rig.chart.curve(0).x.back(), 149);
  rig.g.scrollLogTo(999, 999);
  EXPECT_EQ(rig.chart.curve(0).size(), 50u);
  rig.g.setWindowLength(5000);
  EXPECT_DOUBLE_EQ(rig.chart.MaxXValue(), 5050);
  EXPECT_EQ(rig.display.allGrafLargeChange, 5000);
}

TEST(ScrollBars, WholeLogBarScroll) {
  struct Case {
    const char* name;
    long lines;
    bool clearFirst;
    int position, maximum;
    // The marker is -2 because -1 is a real answer: it is the newest line of an empty log.
    long newest;  // -2: no rebuild
  };
  const Case cases[] = {
      {"MovesTheWindow", 1000, false, 500, 999, 500},
      {"PositionZeroNoRebuild", 1000, false, 0, 999, -2},
      {"PastTheLastLine", 1000, false, 1200, 1200, 999 - (1200 - 999)},
      {"ClearedLogNoRebuild", 1000, true, 500, 999, -2},
  };
  for (const auto& c : cases) {
    ChartRig rig;
    rig.fillLog(c.lines);
    rig.g.showWindowEndingAt(c.lines - 1);
    if (c.clearFirst) rig.log.clear();
    rig.g.scrollLogTo(c.position, c.maximum);
    EXPECT_EQ(rig.g.windowNewestLine(), c.newest == -2 ? c.lines - 1 : c.newest) << c.name;
  }
}

// The hint counts lines from 0 but gives the total as a count, so the last of 1235 lines reads as
// 1234. If the log has outgrown the bar's maximum, the old hint is kept.
TEST(ScrollBars, WholeLogBarHint) {
  ChartRig rig;
  rig.fillLog(1235);
  rig.g.logBarMoved(1234, 1234);
  EXPECT_EQ(rig.display.allGrafHint, rig.log.line(1234) + "\r\nстрока 1234, всего 1235");
  rig.g.logBarMoved(0, 1234);
  EXPECT_EQ(rig.display.allGrafHint, rig.log.line(0) + "\r\nстрока 0, всего 1235");
  rig.display.allGrafHint = "unchanged";
  rig.g.logBarMoved(10, 1000);  // the log is longer than the bar's range
  EXPECT_EQ(rig.display.allGrafHint, "unchanged");
}

TEST(ScrollBars, DetailsButtonAndMemoClick) {
  ChartRig rig;
  rig.g.toggleDetails();
  EXPECT_TRUE(rig.chart.Details());
  rig.g.toggleDetails();
  EXPECT_FALSE(rig.chart.Details());
  // The status counts lines from 1, unlike the bar's hint, so index 4 is reported as 5.
  rig.g.tellLogLine(4);
  EXPECT_EQ(rig.display.status, "Строка 5");
}

// ---- cursor readout ------------------------------------------------------------------------

TEST(CursorReadout, ThousandLineLog) {
  ChartRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.FloatingWindowEnabled = true; });
  rig.fillLog(1000);
  rig.g.showWindowEndingAt(999);
  ASSERT_EQ(rig.g.windowFirstLine(), 850);

  rig.pointAt(10);
  EXPECT_EQ(rig.g.pointerReadout(), rig.log.line(860) + "    Стр. 861");
  EXPECT_EQ(rig.display.currentStr, rig.g.pointerReadout());
  EXPECT_EQ(rig.floating.time, formatTime(timeOf(860)));
  // The floating window takes its values from the text of the log line, so the expectation is read
  // from that text and not from the slots.
  EXPECT_EQ(rig.floating.t1, "T1=" + get_T1(rig.log.line(860)));
  EXPECT_EQ(rig.floating.t2, "T2=31,0");
  EXPECT_EQ(rig.floating.t3, "T3=25,0");
  EXPECT_TRUE(rig.floating.shown);

  // The newest point: step 8 shows line 999 and the Y value.
  const int py = 100;
  rig.pointAt(149, py);
  EXPECT_EQ(rig.floating.time, formatTime(timeOf(999)));
  EXPECT_EQ(rig.g.pointerReadout(), "43,4");  // the Y value under pixel row 100
  EXPECT_TRUE(rig.floating.shown);
}

TEST(CursorReadout, TenLineLog) {
  struct Case {
    double x;
    long line;  // -1: the floating window is hidden
  };
  const Case cases[] = {{140, 0}, {145, 5}, {149, 9}, {139, -1}, {0, -1}, {70, -1}};
  for (const auto& c : cases) {
    ChartRig rig;
    test::changeOptions(rig.station, [&](Options& o) { o.FloatingWindowEnabled = true; });
    rig.fillLog(10);
    rig.g.showWindowEndingAt(9);
    rig.pointAt(c.x);
    if (c.line < 0) {
      EXPECT_FALSE(rig.floating.shown) << c.x;
      // Zero calls means that the window was not shown even briefly, which the shown flag alone
      // could not tell.
      EXPECT_EQ(rig.floating.showCalls, 0);
    } else {
      EXPECT_TRUE(rig.floating.shown) << c.x;
      EXPECT_EQ(rig.floating.time, formatTime(timeOf(c.line))) << c.x;
    }
    EXPECT_EQ(rig.g.pointerReadout().find("Стр."), std::string::npos) << c.x;
  }
}

TEST(CursorReadout, LeftOfTheFirstPositionShowsTheLinesBeforeTheNewest) {
  // While the newest line is below W + 2 the first window line is the newest one, so a pointer
  // left of X = -0.5 reads the lines just before it.
  ChartRig rig;
  rig.fillLog(10);
  rig.g.showWindowEndingAt(9);
  // The first window line is 9, so X = -1 gives 9 - 1 = 8, shown as number 9.
  rig.pointAt(-1);
  EXPECT_EQ(rig.g.pointerReadout(), rig.log.line(8) + "    Стр. 9");
}

TEST(CursorReadout, NoLineBeforeTheFirstOne) {
  // Newest line 1: the pointer at X = -1 still reads line 0, at X = -3 there is no line -2.
  ChartRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.FloatingWindowEnabled = true; });
  rig.fillLog(2);
  rig.g.showWindowEndingAt(1);
  rig.pointAt(-1);
  EXPECT_EQ(rig.g.pointerReadout(), rig.log.line(0) + "    Стр. 1");
  EXPECT_TRUE(rig.floating.shown);
  // The window is visible from the previous step, so this movement has to hide it actively. The
  // sum is 1 - 3 = -2, which must be rejected before the log is indexed.
  rig.pointAt(-3);
  EXPECT_EQ(rig.g.pointerReadout().find("Стр."), std::string::npos);
  EXPECT_FALSE(rig.floating.shown);
}

// Crosshair points are curve points too. If they could lie outside the ranges, a repaint that
// widens the ranges to every curve would take them in, and the axes would creep outwards with each
// movement. They are held at the range edges instead.
TEST(CursorReadout, CrosshairOverTheMarginsLeavesTheRangesAlone) {
  ChartRig rig;
  rig.fillLog(1000);
  rig.g.showWindowEndingAt(999);
  rig.g.showCrosshair(true);
  rig.chart.SetScale(100);  // the ranges now widen to every curve at each repaint
  rig.chart.prepareForPaint();
  rig.chart.painted();
  // Taken after one complete repaint, because that repaint may itself widen the ranges to the
  // curves.
  const ValueRange x = {rig.chart.MinXValue(), rig.chart.MaxXValue()};
  const ValueRange y = {rig.chart.MinYValue(), rig.chart.MaxYValue()};
  // Repeated so that a small growth per repaint would add up and show.
  for (int i = 0; i < 5; ++i) {
    rig.g.pointerAt(rig.chart.width() - 2, 1);  // right and top margins
    rig.chart.prepareForPaint();
    rig.chart.painted();
  }
  EXPECT_EQ((ValueRange{rig.chart.MinXValue(), rig.chart.MaxXValue()}), x);
  EXPECT_EQ((ValueRange{rig.chart.MinYValue(), rig.chart.MaxYValue()}), y);
  EXPECT_DOUBLE_EQ(rig.chart.curve(4).x[0], x.max);  // the crosshair stands at the edge
  EXPECT_DOUBLE_EQ(rig.chart.curve(5).y[0], y.max);
}

// The option governs only the floating window: the readout is still filled and the crosshair still
// drawn.
TEST(CursorReadout, OptionOffNeverShowsTheWindow) {
  ChartRig rig;
  rig.fillLog(1000);
  rig.g.showWindowEndingAt(999);
  rig.g.showCrosshair(true);
  for (double x : {10.0, 80.0, 149.0}) rig.pointAt(x);
  EXPECT_EQ(rig.floating.showCalls, 0);
  EXPECT_NE(rig.g.pointerReadout(), std::string(55, ' '));
  EXPECT_EQ(rig.chart.curve(4).size(), 2u);
}

// The vertical line spans the Y range of 30 to 50 at the pointer's X, and the horizontal one the X
// range of 0 to 150 at its Y. Both are replaced on a movement, so switching the crosshair off
// takes effect only with the next one.
TEST(CursorReadout, CrosshairFollowsThePointer) {
  ChartRig rig;
  rig.fillLog(1000);
  rig.g.showWindowEndingAt(999);
  rig.g.showCrosshair(true);
  rig.g.pointerAt(200, 120);
  const ChartPoint v = rig.chart.PointToValue(200, 120);
  const ChartCurve& vert = rig.chart.curve(4);
  const ChartCurve& horz = rig.chart.curve(5);
  ASSERT_EQ(vert.size(), 2u);
  ASSERT_EQ(horz.size(), 2u);
  EXPECT_EQ(vert.x, (std::vector<double>{v.x, v.x}));
  EXPECT_EQ(vert.y, (std::vector<double>{30, 50}));
  EXPECT_EQ(horz.x, (std::vector<double>{0, 150}));
  EXPECT_EQ(horz.y, (std::vector<double>{v.y, v.y}));
  EXPECT_EQ(vert.color, 0u);
  rig.g.showCrosshair(false);
  EXPECT_EQ(rig.chart.curve(4).size(), 2u);  // until the next movement
  rig.g.pointerAt(210, 120);
  EXPECT_EQ(rig.chart.curve(4).size(), 0u);
  EXPECT_EQ(rig.chart.curve(5).size(), 0u);
}

TEST(CursorReadout, LineWithoutFieldsGivesThePrefixesAlone) {
  ChartRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.FloatingWindowEnabled = true; });
  rig.log.replaceAll({""}, true);
  rig.g.showWindowEndingAt(0);
  rig.pointAt(149);
  EXPECT_TRUE(rig.floating.shown);
  EXPECT_EQ(rig.floating.time, "");
  EXPECT_EQ(rig.floating.t1, "T1=");
  EXPECT_EQ(rig.floating.t2, "T2=");
  EXPECT_EQ(rig.floating.t3, "T3=");
}

// Left is frame + pointer + 20, so 100 + 50 + 20 = 170. Top is 200 + 100 - 25 = 275 when the
// pointer's Y exceeds the window height, otherwise frame + pointer + height, as in 200 + 85 + 85 =
// 370. The window is placed even though the option is not enabled here.
TEST(CursorReadout, FloatingWindowPlacement) {
  struct Case {
    int px, py, height;
    int left, top;
  };
  // Main window frame at (100, 200).
  const Case cases[] = {{50, 100, 85, 170, 275},  // below the pointer's height: 25 above
                        {50, 85, 85, 170, 370},   // not greater than the height: below
                        {0, 0, 40, 120, 240}};
  for (const auto& c : cases) {
    ChartRig rig;
    rig.display.framePos = {100, 200};
    rig.floating.h = c.height;
    rig.g.pointerAt(c.px, c.py);
    EXPECT_EQ(rig.floating.left, c.left);
    EXPECT_EQ(rig.floating.top, c.top);
  }
}

// The floating window gets three decimals and the readout one, both with at least two digits
// before the mark, so 5 becomes 05,000 and 05,0.
TEST(CursorReadout, ValueTextsWithTheirPatterns) {
  struct Case {
    int posY;
    double value;
    const char* label5;
    const char* current;
  };
  const Case cases[] = {{80, 37.5, "37,500", "37,5"}, {110, 5, "05,000", "05,0"}};
  for (const auto& c : cases) {
    ChartRig rig;
    rig.g.setValueBand(c.posY, 80);
    // Has to follow setValueBand, which resets the scale to 101.
    rig.chart.SetScale(100);  // the whole Y range: exact pixels
    const int py = static_cast<int>(std::lround(rig.chart.yToPixel(c.value)));
    // Guards the test itself: if the pixel did not map back to exactly this value, the expected
    // texts would be wrong for reasons unrelated to formatting.
    ASSERT_DOUBLE_EQ(rig.chart.PointToValue(0, py).y, c.value);
    rig.g.pointerAt(300, py);
    EXPECT_EQ(rig.floating.value, c.label5);
    EXPECT_EQ(rig.g.pointerReadout(), c.current);
  }
}

// The menu item flips the station's option, and visibility changes only with the pointer: a
// movement over the chart shows the window, leaving it hides the window.
TEST(CursorReadout, WindowMenuItemAndFormMouseMove) {
  ChartRig rig;
  rig.fillLog(1000);
  rig.g.showWindowEndingAt(999);
  rig.g.toggleFloatingWindow();
  EXPECT_TRUE(rig.station.options().FloatingWindowEnabled);
  EXPECT_TRUE(rig.g.floatingWindowOn());
  EXPECT_EQ(rig.floating.showCalls, 0);  // choosing it shows nothing by itself
  rig.pointAt(10);
  EXPECT_TRUE(rig.floating.shown);
  rig.g.toggleFloatingWindow();
  EXPECT_FALSE(rig.station.options().FloatingWindowEnabled);
  EXPECT_TRUE(rig.floating.shown);  // switching off hides nothing
  rig.g.pointerLeft();
  EXPECT_FALSE(rig.floating.shown);
}

// ---- colours and output choice -------------------------------------------------------------

struct ColorCase {
  const char* name;
  ColorTarget target;
  const char* key;
  Rgb initial;
};

class ColorChoiceTest : public ::testing::TestWithParam<ColorCase> {};

// Finds where a target's colour ends up in the chart: a curve, the background or the grid. The
// final return is reached only for a value outside the listed targets.
Rgb colorOn(const ChartModel& chart, ColorTarget t) {
  switch (t) {
    case ColorTarget::T1: return chart.curve(0).color;
    case ColorTarget::T2: return chart.curve(1).color;
    case ColorTarget::T3: return chart.curve(2).color;
    case ColorTarget::Nagrev: return chart.curve(3).color;
    case ColorTarget::HM: return chart.curve(6).color;
    case ColorTarget::Fon: return chart.backgroundColor();
    case ColorTarget::Gird: return chart.ColorGrid();
  }
  return 0;
}

TEST_P(ColorChoiceTest, OkAppliesAndWritesAtOnce) {
  const auto& c = GetParam();
  ChartRig rig;
  const Rgb red = makeRgb(255, 0, 0);
  // Red occupies the lowest byte, so pure red is 255 and the stored number can be compared as a
  // plain decimal. None of the initial colours equals it, so an applied choice is visible.
  ASSERT_EQ(red, 255u);
  rig.dialog.answer = red;
  rig.g.chooseColor(c.target);
  EXPECT_EQ(rig.dialog.initials, std::vector<Rgb>{c.initial});
  EXPECT_EQ(colorOn(rig.chart, c.target), red);
  if (c.target == ColorTarget::Nagrev) {
    EXPECT_EQ(rig.display.legend.count(ColorTarget::Nagrev), 0u);  // it has no label
  } else {
    EXPECT_EQ(rig.display.legend.at(c.target), red);
  }
  // Exactly one write per choice, made without any separate save step.
  ASSERT_EQ(rig.store.writes.size(), 1u);
  EXPECT_EQ(rig.store.writes[0], std::make_tuple(std::string("Color"), std::string(c.key), 255LL));
}

TEST_P(ColorChoiceTest, CancelChangesAndWritesNothing) {
  const auto& c = GetParam();
  ChartRig rig;
  const auto legendBefore = rig.display.legend;
  // A dialog without an answer stands for Cancel.
  rig.dialog.answer.reset();
  rig.g.chooseColor(c.target);
  EXPECT_EQ(colorOn(rig.chart, c.target), c.initial);
  EXPECT_EQ(rig.display.legend, legendBefore);
  EXPECT_TRUE(rig.store.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Labels, ColorChoiceTest,
                         ::testing::Values(ColorCase{"T1", ColorTarget::T1, "T1", 0},
                                           ColorCase{"T2", ColorTarget::T2, "T2", 16711680},
                                           ColorCase{"T3", ColorTarget::T3, "T3", 8421440},
                                           ColorCase{"HM", ColorTarget::HM, "HM", 0},
                                           ColorCase{"Nagrev", ColorTarget::Nagrev, "Nagrev", 8421440},
                                           ColorCase{"Fon", ColorTarget::Fon, "Fon", 16777215},
                                           ColorCase{"Gird", ColorTarget::Gird, "Gird", 12632256}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only five fields are set; T2 keeps its default 16711680, which shows that applying a set of
// colours covers untouched fields as well. The crosshair is not part of the set and stays 0.
TEST(Colors, StoredColoursAtStartUp) {
  ChartRig rig;
  ChartColors stored;
  stored.T1 = 255;
  stored.HM = 65280;
  stored.Nagrev = 123;
  stored.Fon = 0;
  stored.Gird = 0x808080;
  rig.g.applyColors(stored);
  EXPECT_EQ(rig.chart.curve(0).color, 255u);
  EXPECT_EQ(rig.chart.curve(1).color, 16711680u);
  EXPECT_EQ(rig.chart.curve(3).color, 123u);
  EXPECT_EQ(rig.chart.curve(6).color, 65280u);
  EXPECT_EQ(rig.chart.curve(4).color, 0u);
  EXPECT_EQ(rig.chart.backgroundColor(), 0u);
  EXPECT_EQ(rig.chart.ColorGrid(), 0x808080u);
  EXPECT_EQ(rig.display.legend.at(ColorTarget::Fon), 0u);
  EXPECT_EQ(rig.display.legend.at(ColorTarget::HM), 65280u);
  EXPECT_EQ(rig.g.colors().Nagrev, 123u);
}

// The flag is worked out when a reading is decoded, from the output chosen at that moment. The
// same frame therefore gives 0, 1 and 0 as the choice moves to humidity and on to water heating,
// and earlier slots keep their value.
TEST(OutputChoice, LaterReadingsCarryTheChosenOutput) {
  ChartRig rig;
  const auto humidifierOnly = test::telemetryFrame(0, 0x08, 600, 600, 250, 55);
  rig.feed(humidifierOnly);
  EXPECT_FALSE(rig.g.showsHumidityOutput());
  rig.g.chooseOutput(OutputChoice::Humidity);
  EXPECT_TRUE(rig.g.showsHumidityOutput());
  rig.feed(humidifierOnly);
  rig.g.chooseOutput(OutputChoice::WaterHeating);
  rig.feed(humidifierOnly);
  const auto& v = rig.station.values();
  EXPECT_EQ(v.OutFlagValues[0], 0);  // written before the choice, and never rewritten
  EXPECT_EQ(v.OutFlagValues[1], 1);
  EXPECT_EQ(v.OutFlagValues[2], 0);
  EXPECT_EQ(rig.g.outputChoice(), OutputChoice::WaterHeating);
}

}  // namespace
}  // namespace inc
