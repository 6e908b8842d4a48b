/*
 * Turns a pace in whole seconds into a timer interval in milliseconds, clamped to the int range.
 */
#include "core/alarm/alarm_signals.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace inc {

int alarmSoundIntervalMs(int seconds) {
  if (seconds <= 0) return 0;
  // The 64-bit factor widens the product before it is clamped: 2147484 seconds no longer fit a
  // 32-bit int as milliseconds.
  constexpr std::int64_t kSecond = 1000;
  return static_cast<int>(std::min<std::int64_t>(seconds * kSecond, std::numeric_limits<int>::max()));
}

}  // namespace inc
