#pragma once
// Where the configuration file incubator.ini and the daily log directory log/ live: the
// directory named by --data-dir; otherwise the executable's directory when the program may
// write there (portable use); otherwise the per-user data directory.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace inc {

enum class DataDirSource { CommandLine, ExecutableDirectory, UserDataDirectory };

struct DataDirectory {
  std::filesystem::path path;
  DataDirSource source;
};

// An environment variable's value; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> systemEnvironment(const char* name);

// $XDG_DATA_HOME/incubator (an absolute XDG_DATA_HOME only), else $HOME/.local/share/incubator;
// on Windows %APPDATA%\incubator. nullopt when the environment names no such place.
std::optional<std::filesystem::path> userDataDirectory(const EnvironmentLookup& env);

// The choice described above. The per-user directory is created when it is chosen; when even
// that is impossible, the executable's directory is used (reading works, writes report their
// failure).
DataDirectory chooseDataDirectory(const std::optional<std::string>& dataDirOption,
                                  const std::filesystem::path& executablePath,
                                  const EnvironmentLookup& env = systemEnvironment);

// Whether a file can be created in the directory (tried with a probe file, which is removed).
bool isWritableDirectory(const std::filesystem::path& dir);

// The running program's own file: /proc/self/exe on Linux, the module file name on Windows,
// else argv[0] made absolute.
std::filesystem::path currentExecutablePath(const char* argv0);

inline std::filesystem::path configFilePath(const std::filesystem::path& dataDir) {
  return dataDir / "incubator.ini";
}

// The daily log files "yyyy-mm-dd.txt" live in "log" inside the data directory.
inline std::filesystem::path dailyLogDirectory(const std::filesystem::path& dataDir) {
  return dataDir / "log";
}

}  // namespace inc
