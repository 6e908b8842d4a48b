#include "cli/station_setup.h"

#include <filesystem>
#include <ostream>

#include "core/config/data_dir.h"
#include "core/config/ini_file.h"
#include "core/config/settings.h"
#include "core/station/station_settings.h"

namespace inc::cli {

bool loadStationSettings(const GlobalOptions& global, Station& station, std::ostream& err) {
  // Without --data-dir a headless command starts from the defaults, whatever lies beside the
  // executable, so that its output depends only on its arguments.
  if (!global.dataDir) return true;
  const std::filesystem::path dir = pathFromUtf8(*global.dataDir);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    err << "incubator: warning: data directory '" << *global.dataDir
        << "' does not exist; using the default settings\n";
  const std::filesystem::path iniPath = configFilePath(dir);
  const LoadedSettings loaded = loadSettingsChecked(iniPath);
  for (const SettingProblem& p : loaded.problems)
    err << "incubator: warning: " << describeSettingProblem(p, iniPath) << "\n";
  applySettings(loaded.settings, station);
  return true;
}

}  // namespace inc::cli
