#pragma once
// A simulated incubator controller: telemetry frames with temperatures that regulate around a
// set point, humidity, outputs that switch, trays that turn every few minutes, the status bits,
// a parameter packet at start, and optional line faults.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/link/frame_receiver.h"
#include "core/link/telemetry.h"

namespace inc {

// Small deterministic generator (splitmix64), the same sequence on every platform.
class SimRandom {
 public:
  explicit SimRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  double noise(double amplitude) { return (uniform() * 2 - 1) * amplitude; }

 private:
  std::uint64_t state_;
};

struct SimOptions {
  std::uint64_t seed = 1;
  double faultRate = 0;   // fraction of frames damaged on the line
  int intervalMs = 1000;  // time between two measurements (for the tray and vent timings)
};

class ControllerSimulator {
 public:
  explicit ControllerSimulator(SimOptions options);

  // The parameter packet (kind 54) that the controller sends when leaving its settings menu.
  std::vector<std::uint8_t> parameterPacket() const;
  static ParameterWords defaultParameterWords();

  // Advances one measurement and returns its telemetry frame, damaged when a fault is drawn.
  std::vector<std::uint8_t> nextTelemetry();

  // The last measurement as its frame carries it (before any fault).
  const Telemetry& lastTelemetry() const { return last_; }

 private:
  void step();
  void damage(std::vector<std::uint8_t>& frame);

  SimOptions opt_;
  SimRandom rng_;
  double seconds_ = 0;
  double air_ = 37.7, water_ = 30.0, room_ = 24.5, humidity_ = 54.0;
  bool heater_ = true, humidifier_ = false, waterHeating_ = false;
  double trayUntil_ = -1;
  bool trayReverse_ = false;
  Telemetry last_;
};

}  // namespace inc
