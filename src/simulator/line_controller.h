#pragma once
// The simulated controller on a line: the parameter packet when it starts, then a telemetry
// frame every interval, written to the controller's side of a pseudo-terminal or to a serial
// device. The command `simulate`, the terminal demo and the window's --demo all drive it.
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/sim/controller_sim.h"

namespace inc::simulator {

class LineController {
 public:
  LineController(int fd, const SimOptions& options)
      : fd_(fd), intervalMs_(options.intervalMs), sim_(options) {}

  // One packet each; with nobody listening on the line the bytes are lost, as on a real one.
  void sendParameters() { send(sim_.parameterPacket()); }
  void sendTelemetry() { send(sim_.nextTelemetry()); }

  // The parameter packet, then `count` frames (negative: until `stop`) at the configured
  // interval, the first one interval after the start.
  void run(long long count, const std::atomic<bool>& stop);

 private:
  void send(const std::vector<std::uint8_t>& bytes);

  int fd_;
  int intervalMs_;
  ControllerSimulator sim_;
};

// A flag that SIGINT and SIGTERM set (installed on the first call): how a command that runs
// until it is stopped learns that it should end.
const std::atomic<bool>& stopRequested();

}  // namespace inc::simulator
