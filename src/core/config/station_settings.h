#pragma once
// Between the configuration file's settings and the state the main window owns.
#include "core/config/settings.h"
#include "core/station.h"

namespace inc {

// Start-up: options, alarm bands and the controller parameter block from the settings.
void applySettings(const Settings& settings, Station& station);

// Closing: what the station changed during the run (alarm bands, the alarm sound name, the
// controller parameter block) back into the settings that the closing sequence writes.
void collectClosingSettings(const Station& station, Settings& settings);

}  // namespace inc
