// The main window's start-up and closing in the core: the close question, the chart's part of
// the configuration in and out, the window state written at closing, the periodic save's
// interval, colours stored as chosen, and the analysis behind the menu "Анализ".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "core/config/color_store.h"
#include "core/config/settings.h"
#include "core/config/window_settings.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;

// The chart presenter and the sinks point into the station: a copy or a move would leave them
// pointing into the old one.
static_assert(!std::is_copy_constructible_v<Station> && !std::is_move_constructible_v<Station> &&
              !std::is_copy_assignable_v<Station> && !std::is_move_assignable_v<Station>);
using Answer = Dialogs::Answer;
using test::readBytes;
using test::TempDir;

using ShellRig = test::StationRig;

Settings fromText(const std::string& ini) { return readSettings(IniReader(IniDocument::parse(ini))); }

// ---------- closing ----------

struct CloseCase {
  const char* name;
  bool reading;  // a reading arrived (the log's modified flag is set)
  Answer answer;
  bool mayClose, asked, savedAs, portClosed;
};

class CloseQueryTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseQueryTest, QuestionOnlyForUnsavedReadings) {
  const CloseCase& c = GetParam();
  ShellRig rig;
  ASSERT_TRUE(rig.link.open());
  if (c.reading) rig.feed(test::exampleFrame());
  rig.dialogs.threeWayAnswer = c.answer;
  int saveAsRuns = 0;
  const bool mayClose = rig.station.askBeforeClosing([&] { ++saveAsRuns; });

  EXPECT_EQ(mayClose, c.mayClose);
  ASSERT_EQ(rig.dialogs.questions.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(rig.dialogs.questions[0].first, "Сохранить статистику?");
    EXPECT_EQ(rig.dialogs.questions[0].second, "Завершение работы");
  }
  EXPECT_EQ(saveAsRuns, c.savedAs ? 1 : 0);
  EXPECT_EQ(rig.link.isOpen(), !c.portClosed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseQueryTest,
    ::testing::Values(CloseCase{"nothing_received", false, Answer::Cancel, true, false, false, true},
                      CloseCase{"yes_saves_then_closes", true, Answer::Yes, true, true, true, true},
                      CloseCase{"no_closes", true, Answer::No, true, true, false, true},
                      CloseCase{"cancel_keeps_running", true, Answer::Cancel, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloseQuery, PeriodicSaveComesFirstAndATypedLineCountsAsUnsaved) {
  ShellRig rig;
  TempDir tmp;
  rig.station.setDailyLogDirectory(tmp / "log");
  // Today's file exists already, so the save appends and the lines stay on screen.
  fs::create_directories(tmp / "log");
  test::writeBytes(tmp / "log" / "2024-12-14.txt", "");
  rig.feed(test::exampleFrame());
  std::string atQuestion;
  rig.dialogs.threeWayAnswer = Answer::No;
  rig.station.askBeforeClosing([] {});
  EXPECT_EQ(rig.dialogs.questions.size(), 1u);
  atQuestion = readBytes(tmp / "log" / "2024-12-14.txt");
  EXPECT_EQ(atQuestion.substr(0, 10), "\r\nT1=37,5 ");
  EXPECT_TRUE(rig.station.pendingLogText().empty());

  // A line the operator typed makes the log unsaved as well.
  ShellRig typed;
  typed.log.append("заметка");
  typed.station.askBeforeClosing([] {});
  EXPECT_EQ(typed.dialogs.questions.size(), 1u);
}

// Readings go on arriving while the question, and the Save As it may lead to, are on screen.
// They are readings like any other: today's file takes them, nothing is left for a rescue.
TEST(CloseQuery, ReadingsThatArriveWhileAskingReachTodaysFile) {
  for (const Answer answer : {Answer::Yes, Answer::No}) {
    SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
    ShellRig rig;
    TempDir tmp;
    rig.station.setDailyLogDirectory(tmp / "log");
    fs::create_directories(tmp / "log");
    test::writeBytes(tmp / "log" / "2024-12-14.txt", "");  // not the day's first save
    ASSERT_TRUE(rig.link.open());
    rig.feed(test::exampleFrame());
    const std::vector<std::uint8_t> late = test::telemetryFrame(0, 0, 616, 598, 251, 61);  // T1 38,5
    rig.dialogs.threeWayAnswer = answer;
    rig.dialogs.whileAsking = [&] { rig.feed(late); };
    ASSERT_TRUE(rig.station.askBeforeClosing([&] { rig.feed(late); }));

    const std::string file = readBytes(tmp / "log" / "2024-12-14.txt");
    EXPECT_NE(file.find("T1=37,5 "), std::string::npos);
    EXPECT_NE(file.find("T1=38,5 "), std::string::npos) << file;
    EXPECT_TRUE(rig.station.unwrittenReadings().empty());
  }
}

TEST(CloseQuery, FirstSaveOfTheDayEmptiesTheLogSoNothingIsAsked) {
  // The readings are in the new daily file; the emptied log has nothing unsaved.
  ShellRig rig;
  TempDir tmp;
  rig.station.setDailyLogDirectory(tmp / "log");
  rig.feed(test::exampleFrame());
  EXPECT_TRUE(rig.station.askBeforeClosing([] {}));
  EXPECT_TRUE(rig.dialogs.questions.empty());
  EXPECT_NE(readBytes(tmp / "log" / "2024-12-14.txt").find("T1=37,5"), std::string::npos);
}

// ---------- the chart's part of the configuration ----------

TEST(ChartSettings, DefaultsChangeNoBarAndGiveTheInitialRanges) {
  ShellRig rig;
  ChartPresenter& g = rig.station.graph();
  g.chart().SetScale(300);  // an operator's zoom, undone by the start-up
  applyChartSettings(Settings{}, g);
  EXPECT_EQ(rig.display.allGrafLargeChange, -1);  // XScale stayed 100: no change handling
  EXPECT_EQ(rig.display.outputEditsEnabled, false);
  EXPECT_EQ(g.chart().MaxXValue(), 150);
  EXPECT_EQ(g.chart().MinYValue(), 30);
  EXPECT_EQ(g.chart().MaxYValue(), 50);
  EXPECT_EQ(g.chart().scale(), 101);
  EXPECT_EQ(g.outputCurveOffsetText(), "38,0");
  EXPECT_EQ(g.outputCurveHeightText(), "0,5");
  EXPECT_EQ(rig.display.legend[ColorTarget::T2], 16711680u);
  EXPECT_EQ(rig.display.legend[ColorTarget::Fon], 16777215u);
}

TEST(ChartSettings, StoredValuesReachTheChartAndComeBackAtClosing) {
  ShellRig rig;
  ChartPresenter& g = rig.station.graph();
  const Settings s = fromText(
      "[Form]\nChBoxGrafNagrev=1\n"
      "[ScrollBar]\nGainY=95\nPosY=120\nXScale=9999\nOfsetNagreCurve=36,5\nHeightNagreCurve=-1\n"
      "[Color]\nT1=255\nFon=0\nGird=65280\nNagrev=16777471\n");
  applyChartSettings(s, g);
  EXPECT_EQ(rig.display.outputEditsEnabled, true);
  EXPECT_TRUE(g.outputCurveShown());
  EXPECT_EQ(rig.display.allGrafLargeChange, 5000);  // XScale changed: its change handling ran
  EXPECT_EQ(g.chart().MaxXValue(), 5050);
  EXPECT_EQ(g.chart().MinYValue(), -10);
  EXPECT_EQ(g.chart().MaxYValue(), 0);  // -10 + 5 is negative and stored as 0
  EXPECT_EQ(g.chart().curve(ChartPresenter::kCurveT1).color, 255u);
  EXPECT_EQ(g.chart().curve(ChartPresenter::kCurveOutput).color, 255u);  // low 24 bits only
  EXPECT_EQ(g.chart().backgroundColor(), 0u);
  EXPECT_EQ(g.chart().ColorGrid(), 65280u);
  EXPECT_EQ(rig.display.legend[ColorTarget::T1], 255u);
  EXPECT_EQ(rig.display.legend[ColorTarget::Gird], 65280u);
  EXPECT_EQ(g.outputCurveOffsetText(), "36,5");

  Settings closing;
  collectChartSettings(g, closing);
  EXPECT_TRUE(closing.Form.ChBoxGrafNagrev);
  EXPECT_EQ(closing.ScrollBar.GainY, 95);
  EXPECT_EQ(closing.ScrollBar.PosY, 120);
  EXPECT_EQ(closing.ScrollBar.XScale, 5000);
  EXPECT_EQ(closing.ScrollBar.OfsetNagreCurve, "36,5");
  EXPECT_EQ(closing.ScrollBar.HeightNagreCurve, "-1");
}

TEST(ChartSettings, OnlyTheVerticalBarThatMovedRunsTheHandlerWithTheOtherAsItStands) {
  ShellRig rig;
  ChartPresenter& g = rig.station.graph();
  Settings s;
  s.ScrollBar.PosY = 60;  // GainY stays 80
  applyChartSettings(s, g);
  EXPECT_EQ(g.posYPosition(), 60);
  EXPECT_EQ(g.gainYPosition(), 80);
  EXPECT_EQ(g.chart().MinYValue(), 50);
  EXPECT_EQ(g.chart().MaxYValue(), 70);
}

// ---------- the window at closing ----------

TEST(WindowState, SizeWrittenOnlyInTheNormalState) {
  struct Case {
    const char* name;
    WindowState w;
    int width, height;
    bool initMax;
  } cases[] = {
      {"normal", {10, 20, 700, 500, false, false}, 700, 500, false},
      {"maximised", {0, 0, 1920, 1050, true, false}, 584, 703, true},
      {"minimised", {10, 20, 160, 30, false, true}, 584, 703, false},
  };
  for (const auto& c : cases) {
    FormSettings f = Settings{}.Form;  // 584 x 703 as read at start
    recordWindowState(c.w, f);
    EXPECT_EQ(f.Top, c.w.top) << c.name;
    EXPECT_EQ(f.Left, c.w.left) << c.name;
    EXPECT_EQ(f.Width, c.width) << c.name;
    EXPECT_EQ(f.Height, c.height) << c.name;
    EXPECT_EQ(f.InitMax, c.initMax) << c.name;
  }
}

TEST(WindowState, MaximisedClosingLeavesTheFilesSizeAsItWas) {
  TempDir tmp;
  const fs::path ini = tmp / kConfigFileName;
  test::writeBytes(ini, "[Form]\r\nWidth=800\r\nHeight=600\r\n");
  Settings s = loadSettings(ini);
  const WindowState w{5, 6, 1920, 1050, true, false};
  recordWindowState(w, s.Form);
  ASSERT_TRUE(saveAtClose(ini, s, w.isNormal()));
  const Settings next = loadSettings(ini);
  EXPECT_TRUE(next.Form.InitMax);
  EXPECT_EQ(next.Form.Width, 800);
  EXPECT_EQ(next.Form.Height, 600);
  EXPECT_EQ(next.Form.Top, 5);
  EXPECT_EQ(next.Form.Left, 6);
}

TEST(SaveTimer, IntervalInMillisecondsAndOffForZero) {
  struct Case {
    int minutes, ms;
  } cases[] = {{10, 600000}, {1, 60000}, {60, 3600000}, {0, 0}, {-5, 0}, {100000000, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(saveTimerIntervalMs(c.minutes), c.ms) << c.minutes;
}

// ---------- colours stored as chosen ----------

TEST(ColorStore, ChosenColourIsInTheFileAtOnce) {
  TempDir tmp;
  test::RecordingDialogs dialogs;
  IniColorStore store(tmp / kConfigFileName, dialogs);
  ShellRig rig;
  test::FakeColorDialog colorDialog;
  colorDialog.answer = makeRgb(255, 0, 0);
  rig.station.graph().setColorDialog(&colorDialog);
  rig.station.graph().setSettingsStore(&store);
  rig.station.graph().chooseColor(ColorTarget::T1);
  EXPECT_EQ(loadSettings(tmp / kConfigFileName).Color.T1, 255);
  EXPECT_NE(readBytes(tmp / kConfigFileName).find("[Color]\r\nT1=255\r\n"), std::string::npos);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ColorStore, FileThatCannotBeWrittenIsReported) {
  TempDir tmp;
  test::RecordingDialogs dialogs;
  const fs::path ini = tmp / "missing-dir" / kConfigFileName;
  IniColorStore store(ini, dialogs);
  store.writeInteger(kColorSection, "Fon", 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].rfind("Unable to write to ", 0), 0u);
  EXPECT_NE(dialogs.messages[0].find("incubator.ini"), std::string::npos);
}

// ---------- the analysis ----------

TEST(RunAnalysis, SelectedKindOverTheLogWithoutATrailingBreak) {
  ShellRig rig;
  EXPECT_EQ(rig.station.analysisCode(), '\0');  // no analysis chosen yet
  rig.feed(test::telemetryFrame(0x00, 0x02, 600, 598, 251, 55));
  rig.clock.t.second = 31;
  rig.feed(test::telemetryFrame(0x00, 0x00, 600, 598, 251, 55));
  const auto text = rig.station.analyseOutput('N');
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "- Включение вывода НАГРЕВ ВОДЫ (2) -\n"
            "14.12.24  10:15:30    Включение  T1=37,5 T2=37,4\n"
            "14.12.24  10:15:31    _Выключение  T1=37,5 T2=37,4");
  EXPECT_FALSE(rig.station.analyseOutput('Q'));
  EXPECT_FALSE(rig.station.analyseOutput('\0'));
}

}  // namespace
}  // namespace inc
