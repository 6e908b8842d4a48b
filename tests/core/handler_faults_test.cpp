// The handlers' last line of defence: each handler catches what escapes the adapters behind its
// ports and the standard library, shows its text (or nothing, where it reports nothing) and the
// program goes on with nothing lost. What reaches a handler in the running program is an
// allocation that fails: the Qt adapters allocate at every call. The first two tables make one
// port's adapter fail that way; the last one lets memory really run out.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/log/log_files.h"
#include "core/text/cp1251.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define INCUBATOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INCUBATOR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef INCUBATOR_ADDRESS_SANITIZER
#define INCUBATOR_ADDRESS_SANITIZER 0
#endif

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::Balloon;

// The call of an adapter that fails.
enum class Failing {
  Nothing,
  LogLines,  // reading lines out of the log (Save As, the column copies, the chart)
  LogClear,
  LogReplace,  // the lines of an opened file into the log
  Clipboard,
  PortOpen,
  PortClose,
  Balloon,
  StatusOnce,   // the status bar, once
  LargeChange,  // the whole-log bar's step
  Repaint,      // the chart's repaint request
  FloatingMove,
  ColorDialog,
  SettingsWrite,  // the configuration file, for a chosen colour
  Sound,
};

// Which call fails now; each fake asks it at its calls.
struct Fault {
  Failing failing = Failing::Nothing;
  void at(Failing call) {
    if (call != failing) return;
    if (call == Failing::StatusOnce) failing = Failing::Nothing;
    throw std::bad_alloc();
  }
};

class FaultyLog final : public ReadingLog {
 public:
  explicit FaultyLog(Fault& fault) : fault_(fault) {}
  VectorReadingLog lines;

  std::size_t lineCount() const override { return lines.lineCount(); }
  std::string line(std::size_t i) const override {
    fault_.at(Failing::LogLines);
    return lines.line(i);
  }
  void append(std::string_view line) override { lines.append(line); }
  void clear() override {
    fault_.at(Failing::LogClear);
    lines.clear();
  }
  void replaceAll(std::vector<std::string> all, bool endsWithBreak) override {
    fault_.at(Failing::LogReplace);
    lines.replaceAll(std::move(all), endsWithBreak);
  }
  bool modified() const override { return lines.modified(); }
  void setModified(bool modified) override { lines.setModified(modified); }
  bool endsWithBreak() const override { return lines.endsWithBreak(); }
  void copyLine(std::size_t i, std::string& out) const override {
    fault_.at(Failing::LogLines);
    lines.copyLine(i, out);
  }
  void markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const override {
    fault_.at(Failing::LogLines);
    lines.markEmptyLines(first, out);
  }

 private:
  Fault& fault_;
};

class FaultyDisplay final : public Display {
 public:
  explicit FaultyDisplay(Fault& fault) : fault_(fault) {}
  std::string status, allGrafHint;
  std::vector<Balloon> balloons;
  std::vector<std::string> captions;
  std::map<ValuePanel, PanelColor> panels;

  void setStatusText(std::string_view text) override {
    fault_.at(Failing::StatusOnce);
    status = text;
  }
  void showBalloon(std::string_view title, std::string_view text, int seconds) override {
    fault_.at(Failing::Balloon);
    balloons.push_back({std::string(title), std::string(text), seconds});
  }
  void setOpenComCaption(std::string_view caption) override { captions.emplace_back(caption); }
  void setAllGrafLargeChange(int /*step*/) override { fault_.at(Failing::LargeChange); }
  void setAllGrafHint(std::string_view text) override { allGrafHint = text; }
  void setPanelColor(ValuePanel panel, PanelColor color) override { panels[panel] = color; }

 private:
  Fault& fault_;
};

class FaultyClipboard final : public Clipboard {
 public:
  explicit FaultyClipboard(Fault& fault) : fault_(fault) {}
  std::string text = "what was there before";
  void setText(std::string_view t) override {
    fault_.at(Failing::Clipboard);
    text = t;
  }

 private:
  Fault& fault_;
};

class FaultySerialLink final : public SerialLink {
 public:
  explicit FaultySerialLink(Fault& fault) : fault_(fault) {}
  bool opened = false;
  Status open() override {
    fault_.at(Failing::PortOpen);
    opened = true;
    return {};
  }
  void close() override {
    fault_.at(Failing::PortClose);
    opened = false;
  }
  bool isOpen() const override { return opened; }
  std::string portName() const override { return "COM3"; }

 private:
  Fault& fault_;
};

class FaultySoundPlayer final : public SoundPlayer {
 public:
  explicit FaultySoundPlayer(Fault& fault) : fault_(fault) {}
  int plays = 0;
  void play(std::string_view /*name*/) override {
    fault_.at(Failing::Sound);
    ++plays;
  }

 private:
  Fault& fault_;
};

class FaultyFloatingWindow final : public FloatingWindowPort {
 public:
  explicit FaultyFloatingWindow(Fault& fault) : fault_(fault) {}
  bool shown = false;
  void moveTo(int /*left*/, int /*top*/) override { fault_.at(Failing::FloatingMove); }
  void setShown(bool s) override { shown = s; }

 private:
  Fault& fault_;
};

class FaultyColorDialog final : public ColorDialogPort {
 public:
  explicit FaultyColorDialog(Fault& fault) : fault_(fault) {}
  std::optional<Rgb> answer = 0x123456;
  std::optional<Rgb> chooseColor(Rgb /*initial*/) override {
    fault_.at(Failing::ColorDialog);
    return answer;
  }

 private:
  Fault& fault_;
};

class FaultySettingsStore final : public ChartSettingsStore {
 public:
  explicit FaultySettingsStore(Fault& fault) : fault_(fault) {}
  int writes = 0;
  void writeInteger(std::string_view, std::string_view, long long) override {
    fault_.at(Failing::SettingsWrite);
    ++writes;
  }

 private:
  Fault& fault_;
};

// A station whose every port can be made to fail.
struct FaultRig {
  Fault fault;
  FaultyLog log{fault};
  test::FakeClock clock;
  FaultyDisplay display{fault};
  test::CountingTimers timers;
  test::RecordingDialogs dialogs;
  FaultyClipboard clipboard{fault};
  FaultySerialLink link{fault};
  FaultySoundPlayer sound{fault};
  Station station{{.log = &log,
                   .clock = &clock,
                   .display = &display,
                   .timers = &timers,
                   .dialogs = &dialogs,
                   .clipboard = &clipboard,
                   .serial = &link,
                   .sound = &sound},
                  NumberFormat(',')};
  FaultyFloatingWindow floating{fault};
  FaultyColorDialog colorDialog{fault};
  FaultySettingsStore store{fault};
  test::TempDir tmp;
  bool returned = false;  // what a handler that answers returned
  std::string expected;   // what a case expects to find afterwards

  FaultRig() {
    ChartPresenter& g = station.graph();
    g.setFloatingWindow(&floating);
    g.setColorDialog(&colorDialog);
    g.setSettingsStore(&store);
    g.chart().setRepaintRequest([this] { fault.at(Failing::Repaint); });
  }
  ChartPresenter& graph() { return station.graph(); }
  void feed(const std::vector<std::uint8_t>& frame) { station.receive(frame); }
  void readings(int n) {
    for (int i = 0; i < n; ++i) feed(test::exampleFrame());
  }
  // T1 at 40.0 degrees, above the default band: the T1 alarm latches.
  void hotReading() { feed(test::telemetryFrame(0x04, 0x12, 640, 598, 251, 55)); }
};

struct HandlerFault {
  const char* name;
  Failing failing;
  void (*before)(FaultRig&);   // the state the handler meets
  void (*handler)(FaultRig&);  // runs while the call fails
  void (*expect)(FaultRig&);   // what the operator sees, and what is left; the call works again
};

void nothingBefore(FaultRig&) {}

const HandlerFault kStationFaults[] = {
    {"ClearWhoseLogCannotBeCleared", Failing::LogClear, [](FaultRig& r) { r.readings(3); },
     [](FaultRig& r) { r.station.clearLog(); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка!");
       EXPECT_EQ(r.log.lineCount(), 3u);  // the readings are still there
     }},
    {"SaveAsWhoseLogCannotBeRead", Failing::LogLines, [](FaultRig& r) { r.readings(2); },
     [](FaultRig& r) { r.returned = r.station.saveLogAs(r.tmp / "saved.txt"); },
     [](FaultRig& r) {
       EXPECT_FALSE(r.returned);
       EXPECT_EQ(r.dialogs.messages, std::vector<std::string>{std::bad_alloc().what()});
       EXPECT_FALSE(fs::exists(r.tmp / "saved.txt"));
       EXPECT_TRUE(r.log.modified());  // still unsaved: the closing question will ask
     }},
    {"OpenWhoseLogCannotTakeTheLines", Failing::LogReplace,
     [](FaultRig& r) {
       r.readings(2);
       test::writeBytes(r.tmp / "day.txt", "\r\n10:00:00 14.12.2024 T1=37,5 T2=37,4 T3=25,1 HM=55\r\n");
     },
     [](FaultRig& r) { r.returned = r.station.openLog(r.tmp / "day.txt"); },
     [](FaultRig& r) {
       EXPECT_FALSE(r.returned);
       EXPECT_EQ(r.dialogs.messages, std::vector<std::string>{std::bad_alloc().what()});
       EXPECT_EQ(r.log.lineCount(), 2u);  // the readings on screen are kept
     }},
    {"FullLogWhoseLinesCannotBeWritten", Failing::LogLines,
     [](FaultRig& r) {
       Options o = r.station.options();
       o.SaveIntervalMinutes = 0;  // the lines themselves go to the day's file when the log is full
       r.station.applyOptions(o);
       r.station.setDailyLogDirectory(r.tmp / "log");
       for (std::size_t i = 0; i + 1 < Station::kMaxLines; ++i) r.log.lines.append("filler");
     },
     [](FaultRig& r) { r.readings(1); },
     [](FaultRig& r) {
       ASSERT_EQ(r.display.balloons.size(), 1u);
       EXPECT_EQ(r.display.balloons[0].text,
                 "Не могу записать файл: " + pathText(r.tmp / "log" / dailyLogFileName(r.clock.t)));
       EXPECT_EQ(r.log.lineCount(), Station::kMaxLines);  // kept until they are written
     }},
    {"ColumnCopyWithoutAClipboard", Failing::Clipboard, [](FaultRig& r) { r.readings(1); },
     [](FaultRig& r) { r.station.copyColumn(get_T1); },
     [](FaultRig& r) {
       EXPECT_EQ(r.clipboard.text, "what was there before");
       EXPECT_TRUE(r.dialogs.messages.empty());  // a failed copy reports nothing
       EXPECT_EQ(r.display.status, "");
     }},
    {"StartWhosePortFailsToOpen", Failing::PortOpen, nothingBefore,
     [](FaultRig& r) { r.station.startListening(); },
     [](FaultRig& r) {
       test::expectPortRefused(r.display, "COM3");
       EXPECT_FALSE(r.link.isOpen());
     }},
    {"ReconnectWhosePortFailsToOpen", Failing::PortOpen, [](FaultRig& r) { r.station.portLost(); },
     [](FaultRig& r) { r.station.reconnectTick(); },
     [](FaultRig& r) {
       EXPECT_TRUE(r.station.reopening());  // still tried on the next tick
       EXPECT_EQ(r.timers.reconnectMs, schedule::kReconnectMs);
       EXPECT_EQ(r.display.status, "");
       r.station.reconnectTick();
       EXPECT_EQ(r.display.status, "Порт COM3 снова открыт");
     }},
    {"CloseWhosePortFailsToClose", Failing::PortClose, [](FaultRig& r) { r.station.startListening(); },
     [](FaultRig& r) { r.returned = r.station.askBeforeClosing({}); },
     [](FaultRig& r) {
       EXPECT_TRUE(r.returned);  // the port is let go with the program
       EXPECT_TRUE(r.dialogs.messages.empty());
     }},
    {"AlarmTickWhoseBalloonFails", Failing::Balloon, [](FaultRig& r) { r.hotReading(); },
     [](FaultRig& r) { r.station.alarmTick(); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "");  // balloons and flashes report nothing
       EXPECT_TRUE(r.dialogs.messages.empty());
       r.station.alarmTick();
       ASSERT_EQ(r.display.balloons.size(), 1u);
       EXPECT_EQ(r.display.balloons[0].title, "Температура T1");
       EXPECT_EQ(r.display.panels[ValuePanel::Panel1], PanelColor::Red);
     }},
    {"AlarmSoundWhosePlayerFails", Failing::Sound, [](FaultRig& r) { r.hotReading(); },
     [](FaultRig& r) { r.station.alarmSoundTick(); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "");  // a sound that cannot be played is not reported
       r.station.alarmSoundTick();
       EXPECT_EQ(r.sound.plays, 1);
     }},
};

const HandlerFault kChartFaults[] = {
    {"CurvesWhoseLogCannotBeRead", Failing::LogLines, [](FaultRig& r) { r.readings(3); },
     [](FaultRig& r) { r.graph().showWindowEndingAt(2); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка при построении графиков!");
       r.display.status.clear();
       r.graph().showWindowEndingAt(2);
       EXPECT_EQ(r.display.status, "");
       EXPECT_EQ(r.graph().chart().curve(ChartPresenter::kCurveT1).size(), 3u);
     }},
    {"WindowLengthWhoseStepCannotBeShown", Failing::LargeChange, nothingBefore,
     [](FaultRig& r) { r.graph().setWindowLength(200); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка масштабирования!");
       EXPECT_EQ(r.graph().xScalePosition(), 200);  // the range follows the bar all the same
       EXPECT_EQ(r.graph().chart().MaxXValue(), 250);
     }},
    {"ValueBandWhoseRepaintFails", Failing::Repaint, [](FaultRig& r) { r.graph().chart().painted(); },
     [](FaultRig& r) { r.graph().setValueBand(60, 70); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка масштабирования!");
       EXPECT_EQ(r.graph().posYPosition(), 60);
       EXPECT_EQ(r.graph().gainYPosition(), 70);
       EXPECT_EQ(r.graph().chart().MinYValue(), 50);
     }},
    {"BarHintWhoseLineCannotBeRead", Failing::LogLines, [](FaultRig& r) { r.readings(3); },
     [](FaultRig& r) { r.graph().logBarMoved(1, 2); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка!");
       EXPECT_EQ(r.display.allGrafHint, "");
     }},
    {"CaretLineWhoseStatusFailsOnce", Failing::StatusOnce, nothingBefore,
     [](FaultRig& r) { r.graph().tellLogLine(4); },
     [](FaultRig& r) { EXPECT_EQ(r.display.status, "Ошибка!"); }},
    {"ReadoutWhoseFloatingWindowFails", Failing::FloatingMove, [](FaultRig& r) { r.readings(3); },
     [](FaultRig& r) { r.graph().pointerAt(50, 50); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка плавающего окна!");
       EXPECT_FALSE(r.floating.shown);
     }},
    {"ColourWhoseDialogFails", Failing::ColorDialog, nothingBefore,
     [](FaultRig& r) { r.graph().chooseColor(ColorTarget::T1); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка!");
       EXPECT_EQ(r.graph().colors()[ColorTarget::T1], ChartColors{}[ColorTarget::T1]);
       EXPECT_EQ(r.store.writes, 0);
     }},
    {"ColourWhoseSettingCannotBeWritten", Failing::SettingsWrite, nothingBefore,
     [](FaultRig& r) { r.graph().chooseColor(ColorTarget::T1); },
     [](FaultRig& r) {
       EXPECT_EQ(r.display.status, "Ошибка!");
       EXPECT_EQ(r.graph().colors()[ColorTarget::T1], 0x123456u);  // shown, though not stored
     }},
};

void PrintTo(const HandlerFault& c, std::ostream* os) { *os << c.name; }

class HandlerFaultTest : public ::testing::TestWithParam<HandlerFault> {};

TEST_P(HandlerFaultTest, ShowsItsTextAndGoesOn) {
  const HandlerFault& c = GetParam();
  FaultRig rig;
  c.before(rig);
  rig.fault.failing = c.failing;
  c.handler(rig);
  rig.fault.failing = Failing::Nothing;
  c.expect(rig);
  // The next reading is taken, shown and drawn as any other.
  const std::size_t lines = rig.log.lineCount();
  rig.display.status.clear();
  rig.feed(test::exampleFrame());
  EXPECT_EQ(rig.log.lineCount(), lines + 1);
  EXPECT_EQ(rig.display.status, "");
}

const auto caseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Station, HandlerFaultTest, ::testing::ValuesIn(kStationFaults), caseName);
INSTANTIATE_TEST_SUITE_P(Chart, HandlerFaultTest, ::testing::ValuesIn(kChartFaults), caseName);

// ---- memory that runs out ----------------------------------------------------------------
// In a child process whose address space is held to what it uses now plus a little: the
// handler's next large allocation fails for real. The limit is lifted, what the failure left is
// checked, and the same handler runs again.

constexpr int kReadingsHeld = 60000;  // about 5 MB of text

#ifndef _WIN32
// Address space in use now, in bytes.
[[maybe_unused]] rlim_t addressSpaceInUse() {
  unsigned long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Whether a limit on the address space takes effect here. User-mode emulation (QEMU, as the
// arm64 build is checked on an amd64 machine) accepts the limit and ignores it: it needs the
// address space for itself.
[[maybe_unused]] bool addressSpaceLimitHolds() {
  rlimit old{};
  if (getrlimit(RLIMIT_AS, &old) != 0) return false;
  rlimit probe = old;
  probe.rlim_cur = old.rlim_cur == RLIM_INFINITY ? (rlim_t{1} << 46) : old.rlim_cur - 1;
  if (setrlimit(RLIMIT_AS, &probe) != 0) return false;
  rlimit now{};
  const bool read = getrlimit(RLIMIT_AS, &now) == 0;
  setrlimit(RLIMIT_AS, &old);
  return read && now.rlim_cur == probe.rlim_cur;
}
#endif

struct MemoryRunsOut {
  const char* name;
  void (*before)(FaultRig&);
  void (*handler)(FaultRig&);
  // What the run short of memory left (`afterFailure`), then what the run after it did.
  bool (*holds)(FaultRig&, bool afterFailure);
};

std::string readingsText(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\r\n10:15:30 14.12.2024 T1=37,5 T2=37,4 T3=25,1 HM=55 OUT=-+--+---";
  return text;
}

const MemoryRunsOut kMemoryCases[] = {
    {"PeriodicSaveKeepsThePendingReadings",
     [](FaultRig& r) {
       r.station.setDailyLogDirectory(r.tmp / "log");
       r.station.savePending();  // the day's file exists from here on
       r.readings(kReadingsHeld);
       r.expected = r.station.unwrittenReadings();
     },
     [](FaultRig& r) { r.station.savePending(); },
     [](FaultRig& r, bool afterFailure) {
       const fs::path day = r.tmp / "log" / dailyLogFileName(r.clock.t);
       if (afterFailure)
         return r.display.balloons.size() == 1 &&
                r.display.balloons[0].text == "Не могу записать файл: " + pathText(day) &&
                r.station.unwrittenReadings() == r.expected && fs::file_size(day) == 0;
       return r.display.status == "Файл снова записывается: " + pathText(day) &&
              r.station.unwrittenReadings().empty() && test::readBytes(day) == utf8ToCp1251(r.expected);
     }},
    {"SaveAsKeepsTheLogUnsaved", [](FaultRig& r) { r.readings(kReadingsHeld); },
     [](FaultRig& r) { r.returned = r.station.saveLogAs(r.tmp / "saved.txt"); },
     [](FaultRig& r, bool afterFailure) {
       if (afterFailure)
         return !r.returned && r.dialogs.messages == std::vector<std::string>{std::bad_alloc().what()} &&
                !fs::exists(r.tmp / "saved.txt") && r.log.modified();
       return r.returned && r.dialogs.messages.size() == 1 && !r.log.modified() &&
              fs::file_size(r.tmp / "saved.txt") > kReadingsHeld * 40u;
     }},
    {"OpenKeepsTheLogOnScreen",
     [](FaultRig& r) {
       r.readings(2);
       test::writeBytes(r.tmp / "big.txt", utf8ToCp1251(readingsText(kReadingsHeld)));
     },
     [](FaultRig& r) { r.returned = r.station.openLog(r.tmp / "big.txt"); },
     [](FaultRig& r, bool afterFailure) {
       if (afterFailure)
         return !r.returned && r.dialogs.messages == std::vector<std::string>{std::bad_alloc().what()} &&
                r.log.lineCount() == 2;
       return r.returned && r.dialogs.messages.size() == 1 &&
              r.log.lineCount() == static_cast<std::size_t>(kReadingsHeld) + 1;
     }},
    {"ClosingWithSavingOffAnswersWithoutBuildingTheText",
     [](FaultRig& r) {
       r.station.setDailyLogDirectory(r.tmp / "log");
       test::changeOptions(r.station, [](Options& o) { o.SaveIntervalMinutes = 0; });
       r.readings(kReadingsHeld);
       r.expected = r.station.unwrittenReadings();
     },
     [](FaultRig& r) { r.returned = r.station.closingSave(); },
     [](FaultRig& r, bool afterFailure) {
       const fs::path day = r.tmp / "log" / dailyLogFileName(r.clock.t);
       if (afterFailure)  // told, not thrown: the caller goes on to the rescue file
         return !r.returned && r.station.unwrittenReadings() == r.expected && fs::file_size(day) == 0;
       return r.returned && test::readBytes(day) == utf8ToCp1251(r.expected);
     }},
};

void PrintTo(const MemoryRunsOut& c, std::ostream* os) { *os << c.name; }

class MemoryRunsOutTest : public ::testing::TestWithParam<MemoryRunsOut> {};

TEST_P(MemoryRunsOutTest, HandlerReportsAndLosesNothing) {
#if INCUBATOR_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#elif defined(_WIN32)
  GTEST_SKIP() << "Windows has no limit on a process's address space to make an allocation fail";
#else
  if (!addressSpaceLimitHolds())
    GTEST_SKIP() << "a limit on the address space does not hold here (an emulator)";
  // The child starts afresh from the program's start: freed memory of earlier tests could
  // otherwise serve the allocation that has to fail.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const MemoryRunsOut& c = GetParam();
  FaultRig rig;
  c.before(rig);
  const auto child = [&] {
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    const rlimit tight{addressSpaceInUse() + (2u << 20), old.rlim_max};
    setrlimit(RLIMIT_AS, &tight);
    c.handler(rig);
    setrlimit(RLIMIT_AS, &old);
    const bool afterFailure = c.holds(rig, true);
    c.handler(rig);
    const bool afterwards = c.holds(rig, false);
    std::fprintf(stderr, "after the failure: %s; afterwards: %s\n", afterFailure ? "held" : "FAILED",
                 afterwards ? "held" : "FAILED");
    std::error_code ec;
    fs::remove_all(rig.tmp.path(), ec);  // _Exit skips the destructors
    std::_Exit(afterFailure && afterwards ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "after the failure: held; afterwards: held");
#endif
}

INSTANTIATE_TEST_SUITE_P(Handlers, MemoryRunsOutTest, ::testing::ValuesIn(kMemoryCases), caseName);

}  // namespace
}  // namespace inc
