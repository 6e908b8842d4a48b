#pragma once
#include <iosfwd>

#include "core/config/command_line.h"
#include "core/station/station.h"

namespace inc::cli {

// Start-up state for a headless command: the program's defaults, or what incubator.ini in
// --data-dir holds (options, alarm bands, periodic save interval, controller parameters).
// Reading the file never fails; a --data-dir that is not a directory is only warned about.
// Returns false (with a message) when the settings cannot be used.
bool loadStationSettings(const GlobalOptions& global, Station& station, std::ostream& err);

}  // namespace inc::cli
