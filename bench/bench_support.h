#pragma once
// What several benchmarks set up alike: a clock that stands still, a run of simulated frames,
// one reading as the station hands it to its sinks.
#include <cstdint>
#include <vector>

#include <string>

#include "core/ports.h"
#include "core/sim/controller_sim.h"
#include "core/station/station_state.h"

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

// T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки, taken.
inline const std::string kSampleLine =
    "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки";
inline const inc::Reading kSampleValues{
    .t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12, .status = inc::kVentilation};
inline const inc::AlarmLatches kNoLatches;
inline const inc::TakenReading kSampleReading{.index = 0,
                                              .values = kSampleValues,
                                              .at = {2026, 12, 15, 14, 3, 7},
                                              .latches = kNoLatches,
                                              .line = kSampleLine};

}  // namespace bench
