/*
 * Supplies the current local time as calendar fields.
 */
#include "core/ports.h"

#include <ctime>

#include "core/system.h"

namespace inc {

LocalDateTime SystemClock::now() const {
  const std::tm tm = localCalendar(std::time(nullptr));
  // std::tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace inc
