#pragma once
// Small fakes and frame builders shared by the core tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ports.h"
#include "core/sim/controller_sim.h"
#include "core/station.h"

namespace inc::test {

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
  int scrollMax = -1, scrollPos = -1;
  int xRangeRefreshes = 0;
  int curveClears = 0;
  std::function<void()> onClearCurves;  // to look at the state at that moment
  bool throwOnT1 = false;

  void showT1(std::string_view c) override {
    if (throwOnT1) throw std::runtime_error("panel gone");
    t1 = c;
  }
  void showT2(std::string_view c) override { t2 = c; }
  void showT3Hm(std::string_view c) override { t3hm = c; }
  void setStatusText(std::string_view s) override { status = s; }
  void setAllGrafScrollBar(int m, int p) override { scrollMax = m, scrollPos = p; }
  void refreshChartXRange() override { ++xRangeRefreshes; }
  void clearCurves() override {
    ++curveClears;
    if (onClearCurves) onClearCurves();
  }
  void showBalloon(std::string_view title, std::string_view text, int seconds) override {
    balloons.push_back({std::string(title), std::string(text), seconds});
  }
};

class CountingTimers final : public Timers {
 public:
  int stops = 0, starts = 0;
  bool running = true;
  void stopWatchdog() override { ++stops, running = false; }
  void startWatchdog() override { ++starts, running = true; }
};

// Message boxes: questions answered with `answer`, everything shown kept in order.
class RecordingDialogs final : public Dialogs {
 public:
  bool answer = false;
  std::vector<std::pair<std::string, std::string>> questions;  // text, caption
  std::vector<std::string> messages;
  bool askYesNo(std::string_view text, std::string_view caption) override {
    questions.emplace_back(text, caption);
    return answer;
  }
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
};

class RecordingClipboard final : public Clipboard {
 public:
  std::string text = "what was there before";
  int sets = 0;
  void setText(std::string_view t) override { text = t, ++sets; }
};

// A fresh directory for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("incubator-") + info->test_suite_name() + "-" + info->name();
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
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A telemetry frame (kind 11) from its fields.
inline std::vector<std::uint8_t> telemetryFrame(std::uint8_t status, std::uint8_t outputs,
                                                unsigned t1, unsigned t2, unsigned t3,
                                                std::uint8_t hm) {
  const std::uint8_t data[9] = {status,
                                outputs,
                                static_cast<std::uint8_t>(t1 & 0xFF), static_cast<std::uint8_t>(t1 >> 8),
                                static_cast<std::uint8_t>(t2 & 0xFF), static_cast<std::uint8_t>(t2 >> 8),
                                static_cast<std::uint8_t>(t3 & 0xFF), static_cast<std::uint8_t>(t3 >> 8),
                                hm};
  return encodeFrame(data);
}

// The example reading: T1 600 (37.5), T2 598 (37.375 -> 37.4), T3 25.1, HM 55, outputs 2 and
// 5, ventilation.
inline std::vector<std::uint8_t> exampleFrame() { return telemetryFrame(0x04, 0x12, 600, 598, 251, 55); }

// A station over a vector log with fakes for every port.
struct StationRig {
  VectorReadingLog log;
  FakeClock clock;
  RecordingDisplay display;
  CountingTimers timers;
  RecordingDialogs dialogs;
  RecordingClipboard clipboard;
  Station station{{&log, &clock, &display, &timers, nullptr, &dialogs, &clipboard},
                  NumberFormat(',')};

  void feed(const std::vector<std::uint8_t>& bytes) { station.ComPort1RxChar(bytes); }
};

}  // namespace inc::test
