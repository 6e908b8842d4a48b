#pragma once
// What several benchmarks set up alike: a clock that stands still, a run of simulated frames.
#include <cstdint>
#include <vector>

#include "core/ports.h"
#include "core/sim/controller_sim.h"

namespace bench {

// Every reading stamped with the same moment: the lines keep one length from run to run.
class FixedClock final : public inc::Clock {
 public:
  inc::LocalDateTime now() const override { return {2024, 12, 14, 10, 15, 30}; }
};

// 512 telemetry frames of the simulated controller, the same on every run.
inline std::vector<std::vector<std::uint8_t>> someFrames() {
  inc::ControllerSimulator sim({5, 0, 1000});
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < 512; ++i) frames.push_back(sim.nextTelemetry());
  return frames;
}

}  // namespace bench
