#pragma once
// The plain state the station holds and hands to the parts beside it: the options of the run,
// the alarm latches, and what the event sinks read of it. The configuration, the settings
// dialog's logic, the MQTT publisher and the dashboard include this and not the station itself,
// so they do not depend on the chart, the frame receiver and the rest of what Station owns.
#include <cstdint>
#include <string>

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

// What an event sink (the MQTT publisher, the dashboard) reads of the running station besides
// the events it is told: the latches as they stand, the controller's parameter block and the
// number format. They refer into the station and are valid as long as it lives.
struct StationReadout {
  const AlarmLatches& latches;
  const ControllerParams& params;
  const NumberFormat& format;
};

}  // namespace inc
