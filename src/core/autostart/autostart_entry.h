#pragma once
// The autostart entry "Инкубатор": its data is the running executable's full path in double
// quotes. On Windows that is the registry's Run value as it stands; elsewhere the path is the
// one quoted argument of the Exec key of an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/Инкубатор.desktop), written so that no character of the path
// can end the argument, start another one or be expanded by the desktop.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/data_dir.h"

namespace inc {

inline constexpr char kAutostartName[] = "Инкубатор";

// "<path>", the path unchanged between the quotes (the Run value's data).
std::string runValueCommand(const std::filesystem::path& executable);

// The Exec value of a desktop entry, as it stands in the file. Inside the double quotes a
// '"', '`', '$' or '\' gets a backslash (the quoting rule), '%' is doubled (no field code), and
// then every backslash is doubled and a line break, tab or carriage return becomes \n, \t, \r
// (the rule of string values, which the desktop undoes first).
std::string desktopExecCommand(const std::filesystem::path& executable);

// The data this system's entry holds for the executable: runValueCommand on Windows,
// desktopExecCommand elsewhere; each of `arguments` follows as one more argument, in double
// quotes by the same rules.
std::string autostartCommand(const std::filesystem::path& executable,
                             const std::vector<std::string>& arguments = {});

// The options of this run that the autostarted program repeats, so that it starts as this one
// did: "--data-dir" with the data directory when the command line chose it, "--decimal" with the
// separator when the command line gave one.
std::vector<std::string> autostartOptions(const DataDirectory& dataDir, std::optional<char> decimal);

// $XDG_CONFIG_HOME/autostart (an absolute XDG_CONFIG_HOME only), else $HOME/.config/autostart;
// nothing when the environment names neither.
std::optional<std::filesystem::path> xdgAutostartDirectory(const EnvironmentLookup& env);

// "Инкубатор.desktop".
std::filesystem::path desktopEntryFileName();

// The whole entry file (UTF-8, LF) that runs `execValue`.
std::string desktopEntryText(std::string_view execValue);

// The Exec value of an entry file's group "Desktop Entry", blanks around '=' dropped; nothing
// when the entry has no Exec or is switched off (Hidden=true, X-GNOME-Autostart-enabled=false).
std::optional<std::string> desktopEntryExec(std::string_view fileText);

}  // namespace inc
