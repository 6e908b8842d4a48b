#pragma once
// Readings that could not reach the daily log file when the program ends (read-only directory,
// full disk) are written to a rescue file in another place, so that nothing is lost:
// $XDG_STATE_HOME/incubator/rescue/<yyyy-mm-dd-HHMMSS>.txt (~/.local/state/... when the variable
// is unset), or the system's temporary directory when that fails too. Same bytes as a daily
// file: Windows-1251, CR LF.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/config/data_dir.h"
#include "core/log/reading_line.h"
#include "core/result.h"

namespace inc {

// The folder for rescue files; nullopt when the environment names none.
std::optional<std::filesystem::path> rescueDirectory(const EnvironmentLookup& env);

// Writes `readings` (UTF-8, framed as the daily file frames them) and returns the file written;
// a failure when no place could take them.
Result<std::filesystem::path> writeRescueFile(std::string_view readings, const LocalDateTime& now,
                                              const EnvironmentLookup& env = systemEnvironment);

}  // namespace inc
