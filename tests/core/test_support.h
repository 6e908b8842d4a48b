#pragma once
// Small fakes and frame builders shared by the core tests.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/graph/graph_ports.h"
#include "core/mqtt/mqtt_publisher.h"
#include "core/ports.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"

namespace inc::test {

// A readable test-name part for a case given by its text: letters and digits stay, signs and
// marks become words ("-0,5" -> "minus0c5").
inline std::string caseName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (c == ',') name += 'c';
    else if (c == '.') name += 'p';
    else if (c == '-') name += "minus";
    else if (c == '+') name += "plus";
    else name += '_';
  }
  return name.empty() ? "empty" : name;
}

class FakeClock final : public Clock {
 public:
  LocalDateTime t{2024, 12, 14, 10, 15, 30};
  LocalDateTime now() const override { return t; }
};

struct Balloon {
  std::string title, text;
  int seconds;
};

class RecordingDisplay final : public Display {
 public:
  std::string t1, t2, t3hm, status;
  std::vector<Balloon> balloons;
  std::vector<std::string> captions;  // Start/Stop's, every one set
  int scrollMax = -1, scrollPos = -1;
  bool throwOnT1 = false;

  void showT1(std::string_view c) override {
    if (throwOnT1) throw std::runtime_error("panel gone");
    t1 = c;
  }
  void showT2(std::string_view c) override { t2 = c; }
  void showT3Hm(std::string_view c) override { t3hm = c; }
  void setStatusText(std::string_view s) override { status = s; }
  void setOpenComCaption(std::string_view c) override { captions.emplace_back(c); }
  void setAllGrafScrollBar(int m, int p) override { scrollMax = m, scrollPos = p; }
  void showBalloon(std::string_view title, std::string_view text, int seconds) override {
    balloons.push_back({std::string(title), std::string(text), seconds});
  }

  // Around the chart.
  struct Label {
    std::string caption, hint;
    int sets = 0;
  };
  Label beginPoint, endPoint;
  std::string currentStr, allGrafHint;
  int allGrafLargeChange = -1;
  std::optional<bool> outputEditsEnabled;
  std::map<ColorTarget, Rgb> legend;
  ScreenPoint framePos;

  void setLabelBeginPoint(std::string_view c, std::string_view h) override {
    beginPoint = {std::string(c), std::string(h), beginPoint.sets + 1};
  }
  void setLabelEndPoint(std::string_view c, std::string_view h) override {
    endPoint = {std::string(c), std::string(h), endPoint.sets + 1};
  }
  void setCurrentStr(std::string_view t) override { currentStr = t; }
  void setAllGrafHint(std::string_view t) override { allGrafHint = t; }
  void setAllGrafLargeChange(int step) override { allGrafLargeChange = step; }
  void setOutputCurveEditsEnabled(bool on) override { outputEditsEnabled = on; }
  void setLegendColor(ColorTarget t, Rgb c) override { legend[t] = c; }
  ScreenPoint mainWindowFramePos() const override { return framePos; }

  // Alarms: the band edits' texts as checks set them, the panels' colours, taskbar flashes.
  std::vector<std::pair<BandEdit, std::string>> bandTextSets;
  std::map<ValuePanel, PanelColor> panels{{ValuePanel::Panel1, PanelColor::Normal},
                                          {ValuePanel::Panel2, PanelColor::Normal},
                                          {ValuePanel::Panel3, PanelColor::Normal}};
  int flashes = 0;
  void setBandEditText(BandEdit e, std::string_view t) override { bandTextSets.emplace_back(e, t); }
  void setPanelColor(ValuePanel p, PanelColor c) override { panels[p] = c; }
  void flashTaskbarButton() override { ++flashes; }
};

// The floating window as the chart's readout leaves it.
class RecordingFloatingWindow final : public FloatingWindowPort {
 public:
  std::string time, t1, t2, t3, value;
  int left = 0, top = 0, h = kDefaultHeight;
  bool shown = false;
  int showCalls = 0;

  void setLineTexts(std::string_view a, std::string_view b, std::string_view c, std::string_view d) override {
    time = a, t1 = b, t2 = c, t3 = d;
  }
  void setValueText(std::string_view v) override { value = v; }
  void moveTo(int l, int t) override { left = l, top = t; }
  void setShown(bool s) override {
    shown = s;
    if (s) ++showCalls;
  }
  int windowHeight() const override { return h; }
};

// A colour dialog that answers with `answer` (nothing: Cancel) and remembers what it was shown.
class FakeColorDialog final : public ColorDialogPort {
 public:
  std::optional<Rgb> answer;
  std::vector<Rgb> initials;
  std::optional<Rgb> chooseColor(Rgb initial) override {
    initials.push_back(initial);
    return answer;
  }
};

class RecordingSettingsStore final : public ChartSettingsStore {
 public:
  std::vector<std::tuple<std::string, std::string, long long>> writes;
  void writeInteger(std::string_view section, std::string_view key, long long value) override {
    writes.emplace_back(std::string(section), std::string(key), value);
  }
};

class CountingTimers final : public Timers {
 public:
  int stops = 0, starts = 0;
  bool running = true;
  std::vector<int> saveFileIntervals, alarmSoundIntervals;  // every interval set, in order
  void stopWatchdog() override { ++stops, running = false; }
  void startWatchdog() override { ++starts, running = true; }
  void setSaveFileInterval(int ms) override { saveFileIntervals.push_back(ms); }
  void setAlarmSoundInterval(int ms) override { alarmSoundIntervals.push_back(ms); }
  // The reconnect timer: its interval while it runs, and how often it was started.
  std::optional<int> reconnectMs;
  int reconnectStarts = 0;
  void startReconnect(int ms) override { reconnectMs = ms, ++reconnectStarts; }
  void stopReconnect() override { reconnectMs.reset(); }
};

class RecordingSoundPlayer final : public SoundPlayer {
 public:
  std::vector<std::string> played;
  int stops = 0;
  void play(std::string_view name) override { played.emplace_back(name); }
  void stop() override { ++stops; }
};

// An autostart entry in memory; `failure` makes setting it fail with that reason.
class FakeAutostart final : public Autostart {
 public:
  std::optional<std::string> data;
  std::optional<std::string> failure;
  int sets = 0, removes = 0;
  std::optional<std::string> read() const override { return data; }
  Status set(std::string_view d) override {
    ++sets;
    if (failure) return Failure{*failure};
    data = std::string(d);
    return {};
  }
  void remove() override {
    ++removes;
    data.reset();
  }
};

// A serial link that opens or refuses as told and counts what was asked of it.
class FakeSerialLink final : public SerialLink {
 public:
  std::string name = "COM3";
  bool exists = true;
  bool opened = false;
  int opens = 0, closes = 0;
  Status open() override {
    ++opens;
    if (!exists) return Failure{"No such file or directory"};
    opened = true;
    return {};
  }
  void close() override {
    ++closes;
    opened = false;
  }
  bool isOpen() const override { return opened; }
  std::string portName() const override { return name; }
};

// Start that could not open the port: the caption went back to "Старт" and one balloon names
// the port. Any display that records captions and balloons.
template <class RecordedDisplay>
void expectPortRefused(const RecordedDisplay& d, const std::string& port) {
  EXPECT_EQ(d.captions, (std::vector<std::string>{"Стоп", "Старт"}));
  ASSERT_EQ(d.balloons.size(), 1u);
  EXPECT_EQ(d.balloons[0].title, "Внимание!");
  EXPECT_EQ(d.balloons[0].text, "Не могу открыть порт: " + port);
  EXPECT_EQ(d.balloons[0].seconds, 50);
}

// Message boxes: questions answered with `answer`, everything shown kept in order.
class RecordingDialogs final : public Dialogs {
 public:
  bool answer = false;
  Answer threeWayAnswer = Answer::Cancel;
  std::vector<std::pair<std::string, std::string>> questions;  // text, caption
  std::vector<std::string> messages;
  // What goes on while a question is on screen (the event loop runs under a modal box).
  std::function<void()> whileAsking;
  bool askYesNo(std::string_view text, std::string_view caption) override {
    questions.emplace_back(text, caption);
    if (whileAsking) whileAsking();
    return answer;
  }
  Answer askYesNoCancel(std::string_view text, std::string_view caption) override {
    questions.emplace_back(text, caption);
    if (whileAsking) whileAsking();
    return threeWayAnswer;
  }
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
};

class RecordingClipboard final : public Clipboard {
 public:
  std::string text = "what was there before";
  int sets = 0;
  void setText(std::string_view t) override { text = t, ++sets; }
};

// A telemetry frame (kind 11) from its fields.
inline std::vector<std::uint8_t> telemetryFrame(std::uint8_t status, std::uint8_t outputs, std::uint16_t t1,
                                                std::uint16_t t2, std::uint16_t t3, std::uint8_t hm) {
  return encodeFrame(encodeTelemetry({status, outputs, t1, t2, t3, hm}));
}

// The example reading: T1 600 (37.5), T2 598 (37.375 -> 37.4), T3 25.1, HM 55, outputs 2 and
// 5, ventilation.
inline std::vector<std::uint8_t> exampleFrame() { return telemetryFrame(0x04, 0x12, 600, 598, 251, 55); }

// The station's events passed on to a publisher made after the station (which it reads).
struct ForwardToPublisher final : StationObserver {
  explicit ForwardToPublisher(std::unique_ptr<MqttPublisher>* p) : to(p) {}
  std::unique_ptr<MqttPublisher>* to;
  void readingTaken(const TakenReading& r) override { (*to)->readingTaken(r); }
  void latchesChanged(const AlarmLatches& l) override { (*to)->latchesChanged(l); }
  void paramsReceived(bool ok) override { (*to)->paramsReceived(ok); }
};

// Changes some options the way the settings dialog does: all of them at once.
template <class Change>
void changeOptions(Station& station, Change change) {
  Options o = station.options();
  change(o);
  station.applyOptions(o);
}

// The alarm bands as the configuration file would give them.
template <class Change>
void changeBands(Station& station, Change change) {
  AlarmBands b = station.bands();
  change(b);
  station.applyBands(b);
}

// The output curve's choice, made in the chart's popup menu.
inline void chooseOutput(Station& station, OutputChoice choice) {
  if (choice == OutputChoice::Humidity) station.graph().chooseOutput(OutputChoice::Humidity);
  else station.graph().chooseOutput(OutputChoice::WaterHeating);
}

// A station over a vector log with fakes for every port.
struct StationRig {
  VectorReadingLog log;
  FakeClock clock;
  RecordingDisplay display;
  CountingTimers timers;
  RecordingDialogs dialogs;
  RecordingClipboard clipboard;
  RecordingSoundPlayer sound;
  FakeSerialLink link;                                            // closed until Start opens it
  std::unique_ptr<ValueArrays> values = ValueArrays::allocate();  // a test may arrange slots
  Station station{{.log = &log,
                   .clock = &clock,
                   .display = &display,
                   .timers = &timers,
                   .dialogs = &dialogs,
                   .clipboard = &clipboard,
                   .serial = &link,
                   .sound = &sound,
                   .values = values.get()},
                  NumberFormat(',')};

  void feed(const std::vector<std::uint8_t>& bytes) { station.receive(bytes); }

  // Brings the latches to `wanted` the way the program sets them: one reading outside the
  // default bands for every latched value, then (for the no-data latch) the silent watchdog
  // with its alarm and sound on for that moment. The options and the balloons are as before.
  void latch(const AlarmLatches& wanted) {
    feed(telemetryFrame(0, 0, wanted.T1AlarmLatch ? 0 : 600, wanted.T2AlarmLatch ? 0 : 598, 251,
                        wanted.HmAlarmLatch ? 0 : 55));
    if (wanted.NoDataLatch) {
      const Options before = station.options();
      changeOptions(station, [](Options& o) { o.NoDataAlarmEnabled = o.NoDataSoundEnabled = true; });
      const auto balloons = display.balloons;
      station.noDataTick();
      display.balloons = balloons;
      station.applyOptions(before);
    }
  }
};

// A fresh empty directory for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A random tag too: two checkouts may run their suites at the same time.
    std::string name = std::string("incubator-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace inc::test
