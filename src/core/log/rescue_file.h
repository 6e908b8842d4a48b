#pragma once
// Readings that could not reach the daily log file when the program ends (read-only directory,
// full disk) are written to a rescue file in another place, so that nothing is lost:
// <place>/<yyyy-mm-dd-HHMMSS>.txt in the first of these that takes it: $XDG_STATE_HOME/incubator/
// rescue (~/.local/state/... when the variable is unset), the data directory's "rescue", then
// $XDG_RUNTIME_DIR/incubator/rescue. Never a shared directory such as /tmp, where another user
// could have made the name first (or a link under it). The folder is the user's alone (0700),
// the file new (never one that exists, never through a link) and the user's alone (0600). Same
// bytes as a daily file: Windows-1251, CR LF.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/config/data_dir.h"
#include "core/log/reading_line.h"
#include "core/result.h"

namespace inc {

// The folders for rescue files, in the order they are tried.
std::vector<std::filesystem::path> rescueDirectories(const EnvironmentLookup& env,
                                                     const std::optional<std::filesystem::path>& dataDir);

// Writes `readings` (UTF-8, framed as the daily file frames them) and returns the file written;
// a failure when no place could take them.
Result<std::filesystem::path> writeRescueFile(std::string_view readings, const LocalDateTime& now,
                                              const EnvironmentLookup& env = systemEnvironment,
                                              const std::optional<std::filesystem::path>& dataDir = std::nullopt);

}  // namespace inc
