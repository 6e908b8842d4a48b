#pragma once
// The station's part of the configuration file: what it takes from the settings at start-up and
// what it gives back to them at close.
#include "core/config/settings.h"
#include "core/station/station.h"

namespace inc {

// Start-up: options (with TimeSound, the alarm sound timer's pace), alarm bands and the
// controller parameter block from the settings.
void applySettings(const Settings& settings, Station& station);

// Closing: what the station changed during the run (alarm bands, the alarm sound name, the
// controller parameter block) back into the settings that the closing sequence writes.
void collectClosingSettings(const Station& station, Settings& settings);

}  // namespace inc
