/*
 * Builds the command that starts the program with the session and the desktop entry that carries
 * it, and reads such an entry back. The path and each repeated option are quoted as separate
 * arguments and joined with blanks; outside Windows the result is in the form an Exec value needs.
 * Reading returns that value still escaped, as it stands in the entry. The functions work on text,
 * paths and an environment lookup passed in; none of them opens a file.
 */
#include "core/autostart/autostart_entry.h"

#include "core/text/paths.h"

namespace inc {
namespace {

// A carriage return is dropped at the end only, which lets files with CRLF line ends be read like
// LF ones.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string runValueArgument(std::string_view text) { return '"' + std::string(text) + '"'; }

std::string desktopExecArgument(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 16);
  out += '"';
  for (const char c : path) {
    switch (c) {
      // Quoting adds one backslash, the string rule doubles it: \\" stands for ".
      case '"':
      case '`':
      case '$':
        out += "\\\\";
        out += c;
        break;
      // One backslash in the path becomes two by the quoting rule and four by the string rule.
      case '\\': out += "\\\\\\\\"; break;
      case '%': out += "%%"; break;
      // Written as a backslash and a letter, since a real line break would end the Exec line in
      // the middle of the path.
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string runValueCommand(const std::filesystem::path& executable) {
  return runValueArgument(pathText(executable));
}

std::string desktopExecCommand(const std::filesystem::path& executable) {
  return desktopExecArgument(pathText(executable));
}

std::string autostartCommand(const std::filesystem::path& executable,
                             const std::vector<std::string>& arguments) {
#ifdef _WIN32
  std::string command = runValueCommand(executable);
  for (const std::string& a : arguments) command += ' ' + runValueArgument(a);
#else
  std::string command = desktopExecCommand(executable);
  for (const std::string& a : arguments) command += ' ' + desktopExecArgument(a);
#endif
  return command;
}

std::vector<std::string> autostartOptions(const DataDirectory& dataDir, std::optional<char> decimal) {
  std::vector<std::string> options;
  if (dataDir.source == DataDirSource::CommandLine) {
    options.push_back("--data-dir");
    options.push_back(pathText(dataDir.path));
  }
  if (decimal) {
    options.push_back("--decimal");
    options.push_back(std::string(1, *decimal));
  }
  return options;
}

std::optional<std::filesystem::path> xdgAutostartDirectory(const EnvironmentLookup& env) {
  // An unset, empty or relative XDG_CONFIG_HOME falls through to HOME, because an empty path is
  // not absolute either.
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
    return std::filesystem::path(*xdg) / "autostart";
  if (auto home = env("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".config" / "autostart";
  return std::nullopt;
}

std::filesystem::path desktopEntryFileName() {
  return pathFromUtf8(std::string(kAutostartName) + ".desktop");
}

// The value is inserted as given, so it must already be escaped as desktopExecCommand() does it; a
// raw line break in it would begin a new line of the entry.
std::string desktopEntryText(std::string_view execValue) {
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += kAutostartName;
  text += "\nExec=";
  text += execValue;
  text += "\nTerminal=false\n";
  return text;
}

std::optional<std::string> desktopEntryExec(std::string_view fileText) {
  std::optional<std::string> exec;
  bool inEntryGroup = false;
  while (!fileText.empty()) {
    const std::size_t end = fileText.find('\n');
    const std::string_view line = trimBlanks(fileText.substr(0, end));
    // The last line may lack its '\n'. Then everything left is removed; npos + 1 would wrap to 0,
    // remove nothing and keep the loop running forever.
    fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header clears the flag, so keys of further groups, such as an Exec of
      // their own, are ignored.
      inEntryGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inEntryGroup || eq == std::string_view::npos) continue;
    const std::string_view key = trimBlanks(line.substr(0, eq));
    const std::string_view value = trimBlanks(line.substr(eq + 1));
    // The first Exec wins, but the scan goes on, because a later Hidden=true still switches the
    // entry off.
    if (key == "Exec" && !exec) exec = std::string(value);
    if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
      return std::nullopt;
  }
  return exec;
}

}  // namespace inc
