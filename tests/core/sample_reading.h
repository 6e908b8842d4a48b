#pragma once
// A reading as the station hands it to its observers, made from values for tests that feed a
// sink (the MQTT publisher, the dashboard) directly: the line is built from the values as the
// station builds it.
#include <string>

#include "core/log/reading_line.h"
#include "core/station/station_state.h"
#include "core/text/number_format.h"

namespace inc::test {

struct SampleReading {
  SampleReading(const Reading& v, const LocalDateTime& t, char separator = ',') : values(v), at(t) {
    buildReadingLine(line, values, at, NumberFormat(separator));
  }
  operator TakenReading() const {
    return {.index = 0, .values = values, .at = at, .latches = latches, .line = line};
  }

  Reading values;
  LocalDateTime at;
  AlarmLatches latches;
  std::string line;
};

}  // namespace inc::test
