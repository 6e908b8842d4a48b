/*
 * Picks the directory that holds the program's configuration and logs, and finds the executable
 * that choice depends on. chooseDataDirectory tries the candidates in order and reports which kind
 * won. The environment is reached through a lookup function, so a caller can put another in its
 * place.
 */
#include "core/config/data_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "core/config/ini_file.h"
#include "core/system.h"

namespace inc {
namespace fs = std::filesystem;

std::optional<std::string> systemEnvironment(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<fs::path> userDataDirectory(const EnvironmentLookup& env) {
#ifdef _WIN32
  if (auto appData = env("APPDATA"); appData && !appData->empty())
    return pathFromUtf8(*appData) / "incubator";
  return std::nullopt;
#else
  // A relative or empty XDG_DATA_HOME is passed over and HOME is tried next.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / "incubator";
  if (auto home = env("HOME"); home && !home->empty())
    return fs::path(*home) / ".local" / "share" / "incubator";
  return std::nullopt;
#endif
}

bool isWritableDirectory(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  std::random_device rd;
  // The random part keeps the probe from truncating a file that is already there.
  const fs::path probe = dir / (".incubator-probe-" + std::to_string(rd()));
  bool created = false;
  {
    // The inner block closes the probe before it is removed; Windows may refuse to delete an open
    // file.
    std::ofstream f(probe, std::ios::binary);
    created = static_cast<bool>(f);
  }
  if (created) fs::remove(probe, ec);
  return created;
}

DataDirectory chooseDataDirectory(const std::optional<std::string>& dataDirOption,
                                  const fs::path& executablePath, const EnvironmentLookup& env) {
  std::error_code ec;
  if (dataDirOption) {
    // An explicit directory is taken as given, neither created nor probed, and no fallback is
    // tried.
    const fs::path given = pathFromUtf8(*dataDirOption);
    const fs::path absolute = fs::absolute(given, ec);
    return {ec ? given : absolute, DataDirSource::CommandLine};
  }
  const fs::path exeDir = executablePath.parent_path();
  if (isWritableDirectory(exeDir)) return {exeDir, DataDirSource::ExecutableDirectory};
  if (auto user = userDataDirectory(env)) {
    // The result is judged by is_directory below, not by this call's error.
    fs::create_directories(*user, ec);
    if (fs::is_directory(*user, ec)) return {*user, DataDirSource::UserDataDirectory};
  }
  return {exeDir, DataDirSource::ExecutableDirectory};
}

fs::path currentExecutablePath(const char* argv0) {
  if (auto self = runningExecutable()) return *self;
  std::error_code ec;
  if (argv0 == nullptr || *argv0 == '\0') return {};
  const fs::path absolute = fs::absolute(fs::path(argv0), ec);
  return ec ? fs::path(argv0) : absolute;
}

}  // namespace inc
