#pragma once
// A simulated incubator controller: telemetry frames with temperatures that regulate around a
// set point, humidity, outputs that switch, trays that turn every few minutes, the status bits,
// a parameter packet at start, and optional line faults.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace inc {

// A whole frame on the wire: EF, data, length byte (= data size + 2), CRC-8, FF.
std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> data);

// The nine data bytes of a telemetry frame (kind 11): status, outputs, the T1, T2 and T3 counts
// low byte first, the humidity.
std::array<std::uint8_t, 9> telemetryData(std::uint8_t status, std::uint8_t outputs, std::uint16_t t1,
                                          std::uint16_t t2, std::uint16_t t3, std::uint8_t hm);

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
  static std::array<std::int16_t, 24> defaultParameterWords();

  // Advances one measurement and returns its telemetry frame, damaged when a fault is drawn.
  std::vector<std::uint8_t> nextTelemetry();

  // The 9 data bytes of the last measurement (before any fault).
  const std::array<std::uint8_t, 9>& lastTelemetryData() const { return data_; }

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
  std::array<std::uint8_t, 9> data_{};
};

}  // namespace inc
