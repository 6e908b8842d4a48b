// The tray icon's decisions: start hidden or shown, what clicks, the menu and minimising do to
// the main window with and without a notification area, and the hint with the readings.
#include "core/text/utf8.h"
#include "core/tray/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inc {
namespace {

// Stands in for the real window and logs each call by name, in the order made. Tests compare the
// whole list, so an extra, missing or reordered call fails them as surely as a wrong one.
class RecordingShell final : public MainWindowShell {
 public:
  std::vector<std::string> calls;
  void showMainWindow() override { calls.push_back("show"); }
  void hideMainWindow() override { calls.push_back("hide"); }
  void bringToForeground() override { calls.push_back("foreground"); }
};

using Calls = std::vector<std::string>;

TEST(TrayStartup, HiddenOnlyWithTheOptionAndATrayToComeBackFrom) {
  RecordingShell shell;
  // All four combinations of option and tray. Just the second, option on with a tray present,
  // expects false: without a tray the option is overridden and the window is shown.
  const struct {
    bool startInTrey, tray, shown;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, true}, {true, false, true}};
  for (const auto& c : cases) {
    TrayIconLogic tray(shell, c.tray);
    EXPECT_EQ(tray.TrayIcon1Startup(c.startInTrey), c.shown) << c.startInTrey << c.tray;
  }
  // One shell serves all four cases, so this covers every startup: the logic returns its decision
  // and leaves it to the caller to act on the window.
  EXPECT_TRUE(shell.calls.empty());
}

// One row of the event table. `event` is a plain function pointer, so the small wrappers below
// give the differing handlers one signature. An empty `expected` means the shell must not be
// touched at all.
struct EventCase {
  const char* name;
  void (*event)(TrayIconLogic&);
  bool minimizeToTray;
  bool tray;
  Calls expected;
};

class TrayEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(TrayEvents, DoToTheMainWindow) {
  RecordingShell shell;
  TrayIconLogic tray(shell, GetParam().tray);
  // The option is set after construction and before the event. For minimising with a tray it
  // decides between "hide" and no call; the hide menu item works even when it is false.
  tray.MinimizeToTray = GetParam().minimizeToTray;
  GetParam().event(tray);
  EXPECT_EQ(shell.calls, GetParam().expected);
}

void click(TrayIconLogic& t) { t.TrayIcon1Click(); }
void doubleClick(TrayIconLogic& t) { t.TrayIcon1DblClick(); }
void balloonClick(TrayIconLogic& t) { t.TrayIcon1BalloonHintClick(); }
void show(TrayIconLogic& t) { t.N4Click(); }
void hide(TrayIconLogic& t) { t.N5Click(); }
void minimized(TrayIconLogic& t) { t.applicationMinimized(); }

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayEvents,
    ::testing::Values(
        // A single click never shows a hidden window.
        EventCase{"ClickOnlyBringsToTheFront", click, false, true, {"foreground"}},
        EventCase{"DoubleClickShows", doubleClick, false, true, {"show"}},
        EventCase{"BalloonClickShowsAndBringsToTheFront", balloonClick, false, true, {"show", "foreground"}},
        EventCase{"ShowItem", show, false, true, {"show"}},
        EventCase{"HideItemHidesWithoutTheMinimiseOption", hide, false, true, {"hide"}},
        EventCase{"HideItemWithoutATrayLeavesTheWindow", hide, true, false, {}},
        EventCase{"MinimisedWithTheOptionGoesIntoTheTray", minimized, true, true, {"hide"}},
        EventCase{"MinimisedWithoutTheOptionStaysMinimised", minimized, false, true, {}},
        EventCase{"MinimisedWithoutATrayStaysMinimised", minimized, true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The panel restarts: the window comes back at once and cannot hide into the missing tray;
// once the tray is there again, hiding works as before.
TEST(TrayLost, ShowsTheWindowAndNothingHidesItUntilTheTrayReturns) {
  RecordingShell shell;
  TrayIconLogic tray(shell, true);
  tray.MinimizeToTray = true;
  // Hides the window first, so that losing the tray has something to bring back.
  tray.N5Click();
  tray.trayLost();
  tray.trayLost();  // told twice: shown once
  EXPECT_EQ(shell.calls, (Calls{"hide", "show"}));
  EXPECT_FALSE(tray.trayAvailable());
  // Both ways of hiding are tried with MinimizeToTray still on, so the missing tray is what stops
  // them.
  tray.N5Click();
  tray.applicationMinimized();
  EXPECT_EQ(shell.calls, (Calls{"hide", "show"}));
  tray.trayReturned();
  tray.N5Click();
  EXPECT_EQ(shell.calls, (Calls{"hide", "show", "hide"}));
}

struct HintCase {
  const char* name;
  std::string panel1, panel2, lbT3HM;
  std::string expected;
};

class TrayHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(TrayHint, ReadingsOnFourLinesCutAt127Characters) {
  RecordingShell shell;
  TrayIconLogic tray(shell, true);
  const HintCase& c = GetParam();
  // The lines are joined by a bare \r, while the third text may carry its own \r\n, which makes
  // the fourth line. The labels and separators count towards the 127 characters too.
  EXPECT_EQ(tray.TrayIcon1MouseMove(c.panel1, c.panel2, c.lbT3HM), c.expected);
}

const std::string k40 = std::string(40, 'x');
// 50 characters in 100 bytes. After the 91 characters before it, 127 - 91 = 36 remain, which is 72
// bytes, hence the expected substr(0, 72).
const std::string k50Cyrillic = [] {
  std::string s;
  for (int i = 0; i < 50; ++i) s += "ж";
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, TrayHint,
    ::testing::Values(HintCase{"BeforeTheFirstReading", "", "", "", "T1=\rT2=\rT3="},
                      HintCase{"AReading", "37,5°C", "37,375°C", "25,1°C\r\n55%",
                               "T1=37,5°C\rT2=37,375°C\rT3=25,1°C\r\n55%"},
                      // 3 + 40 + 4 + 40 + 4 = 91 characters before the last panel: 36 of it fit.
                      HintCase{"LongTextsAreCutAfter127Characters", k40, k40, std::string(50, 'y'),
                               "T1=" + k40 + "\rT2=" + k40 + "\rT3=" + std::string(36, 'y')},
                      // Characters, not bytes: each ж is two bytes and none is cut in half.
                      HintCase{"CutCountsCharacters", k40, k40, k50Cyrillic,
                               "T1=" + k40 + "\rT2=" + k40 + "\rT3=" + k50Cyrillic.substr(0, 72)},
                      HintCase{"ExactlyFitting", k40, k40, std::string(36, 'y'),
                               "T1=" + k40 + "\rT2=" + k40 + "\rT3=" + std::string(36, 'y')}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts characters: "°C°C" cut at 3 keeps five bytes, as each ° takes two. A text
// exactly at the limit comes back whole, and a limit of 0 gives an empty one.
TEST(FirstCharacters, CutsOnCharacterBoundaries) {
  EXPECT_EQ(firstCharacters("", 3), "");
  EXPECT_EQ(firstCharacters("abc", 3), "abc");
  EXPECT_EQ(firstCharacters("abcd", 3), "abc");
  EXPECT_EQ(firstCharacters("°C°C", 3), "°C°");
  EXPECT_EQ(firstCharacters("Влажность", 4), "Влаж");
  EXPECT_EQ(firstCharacters("x", 0), "");
}

}  // namespace
}  // namespace inc
