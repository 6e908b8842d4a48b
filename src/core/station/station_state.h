#pragma once
// The plain state the station holds and hands to the parts beside it: the options of the run,
// the alarm latches, and what the event sinks read of it. The configuration, the settings
// dialog's logic, the MQTT publisher and the dashboard include this and not the station itself,
// so they do not depend on the chart, the frame receiver and the rest of what Station owns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/log/reading_line.h"
#include "core/params/controller_params.h"
#include "core/text/number_format.h"

namespace inc {

// Options held for the whole run (loaded at start-up, changed by the settings dialog).
// A first start's options are the configuration file's defaults: each starts as the default of
// the key the key table ties it to (setting_keys.h).
struct Options {
  Options();
  bool T1AlarmEnabled{};
  bool T2AlarmEnabled{};
  bool HmAlarmEnabled{};
  bool NoDataAlarmEnabled{};
  bool NoDataSoundEnabled{};
  bool RoundTemperatures{};
  bool FloatingWindowEnabled{};  // also the check mark of the chart's "Окно Т"
  std::string AlarmSoundName;
  int SaveIntervalMinutes{};
};

// Set by the decoder and the watchdog, cleared by the alarm reset.
struct AlarmLatches {
  std::uint8_t T1AlarmLatch = 0;
  std::uint8_t T2AlarmLatch = 0;
  std::uint8_t HmAlarmLatch = 0;
  std::uint8_t NoDataLatch = 0;
};

// One reading as the station took it, as every observer is handed it: the values as decoded
// (T1 and T2 already rounded to tenths when RoundTemperatures is on, as the line shows them),
// the moment of decoding, the latches after it, and the line the log keeps. Each sink formats
// what it needs from the values; the line is for those that show or store the line itself.
// Valid during the call only.
struct TakenReading {
  std::size_t index;  // the line's index in the reading log
  const Reading& values;
  LocalDateTime at;
  const AlarmLatches& latches;
  std::string_view line;
};

// What an event sink (the MQTT publisher, the dashboard) reads of the running station besides
// the events it is told: the latches as they stand, the controller's parameter block and the
// number format. They refer into the station and are valid as long as it lives.
struct StationReadout {
  const AlarmLatches& latches;
  const ControllerParams& params;
  const NumberFormat& format;
};

}  // namespace inc
