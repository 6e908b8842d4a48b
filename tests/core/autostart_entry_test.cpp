// The autostart entry's data: the quoted executable path, on Windows as the Run value holds
// it, elsewhere as the Exec value of an XDG autostart entry, where the path must come back as
// exactly one argument whatever characters it holds. Also the entry file's text, its reading
// and the place of the autostart directory.
#include "core/autostart/autostart_entry.h"
#include "core/text/paths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace inc {
namespace {

namespace fs = std::filesystem;

// How a desktop reads an Exec value (the Desktop Entry rules, strictly): the escapes of string
// values first, then "%%" as the only field code allowed, then the arguments, where a quoted one
// may hold \" \` \$ \\ and nothing else that is reserved. nullopt for anything the rules forbid.
std::optional<std::vector<std::string>> desktopArguments(std::string_view exec) {
  // First pass, the escapes of string values. It has to come before the quoting rules, because the
  // file holds both layers: \\$ becomes \$ here, and the last pass turns that into a plain $. A
  // backslash at the very end or before an unknown letter makes the value invalid.
  std::string unescaped;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] != '\\') {
      unescaped += exec[i];
      continue;
    }
    if (++i == exec.size()) return std::nullopt;
    switch (exec[i]) {
      case 's': unescaped += ' '; break;
      case 'n': unescaped += '\n'; break;
      case 't': unescaped += '\t'; break;
      case 'r': unescaped += '\r'; break;
      case '\\': unescaped += '\\'; break;
      default: return std::nullopt;
    }
  }
  // Second pass: "100%%u" becomes "100%u", while a single % at the end or before another character
  // is refused as a field code.
  std::string expanded;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    if (unescaped[i] != '%') {
      expanded += unescaped[i];
    } else if (i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      expanded += '%';
      ++i;
    } else {
      return std::nullopt;
    }
  }
  std::vector<std::string> args;
  // Empty optional means that no argument has begun, which is not the same as an empty argument:
  // "" in quotes yields one empty string, and a run of blanks yields none.
  std::optional<std::string> arg;
  bool quoted = false;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    if (quoted) {
      if (c == '"') {
        // A closing quote does not end the argument, only the quoting; a blank or the end of the
        // value does. So "a"b is read as the one argument ab.
        quoted = false;
      } else if (c == '\\') {
        if (++i == expanded.size()) return std::nullopt;
        const char e = expanded[i];
        if (e != '"' && e != '`' && e != '$' && e != '\\') return std::nullopt;
        *arg += e;
      } else if (c == '`' || c == '$') {
        // Inside quotes these two must carry a backslash, so a bare one means the writer failed to
        // quote it.
        return std::nullopt;
      } else {
        *arg += c;
      }
    } else if (c == ' ') {
      // Pushes nothing when no argument has begun, so leading and repeated blanks leave no empty
      // entries.
      if (arg) args.push_back(*arg);
      arg.reset();
    } else if (c == '"') {
      quoted = true;
      if (!arg) arg.emplace();
    } else if (std::string_view("\t\n'\\><~|&;$*?#()`").find(c) != std::string_view::npos) {
      return std::nullopt;  // reserved outside quotes
    } else {
      if (!arg) arg.emplace();
      *arg += c;
    }
  }
  // An unclosed quote makes the whole value invalid, even if earlier arguments were complete.
  if (quoted) return std::nullopt;
  if (arg) args.push_back(*arg);
  return args;
}

struct PathCase {
  const char* name;
  // The path as raw UTF-8, before any escaping.
  std::string path;
  std::string exec;  // the Exec value in the file
};

class DesktopExec : public ::testing::TestWithParam<PathCase> {};

// The path is checked in two ways: against the exact text expected in the file, and by reading
// that text back with desktopArguments, which must give a single argument equal to the path.
TEST_P(DesktopExec, PathIsOneQuotedArgumentThatComesBackUnchanged) {
  const PathCase& c = GetParam();
  const std::string exec = desktopExecCommand(pathFromUtf8(c.path));
  EXPECT_EQ(exec, c.exec);
  EXPECT_EQ(desktopArguments(exec), std::vector<std::string>{c.path});
}

// Characters special inside quotes pass through two layers. One backslash in the path is quoted as
// two, and the string escape doubles these to four; a $ becomes \$ and then \\$. A line break
// needs the string layer alone, so it is \n with one backslash, and % is doubled. Blanks and the
// other shell characters stand as they are, protected by the quotes.
INSTANTIATE_TEST_SUITE_P(
    OddPaths, DesktopExec,
    ::testing::Values(
        PathCase{"Plain", "/usr/bin/incubator", R"("/usr/bin/incubator")"},
        PathCase{"Spaces", "/home/u/My Programs/incubator", R"("/home/u/My Programs/incubator")"},
        PathCase{"Cyrillic", "/home/оператор/Инкубатор/incubator", "\"/home/оператор/Инкубатор/incubator\""},
        PathCase{"DoubleQuote", "/opt/a\"b/incubator", R"("/opt/a\\"b/incubator")"},
        PathCase{"Dollar", "/opt/$HOME/incubator", R"("/opt/\\$HOME/incubator")"},
        PathCase{"Backtick", "/opt/`id`/incubator", R"("/opt/\\`id\\`/incubator")"},
        PathCase{"Backslash", "/opt/a\\b/incubator", R"("/opt/a\\\\b/incubator")"},
        PathCase{"Percent", "/opt/100%u/incubator", R"("/opt/100%%u/incubator")"},
        PathCase{"ShellCharacters", "/opt/a;b|c&d'e(f)*?<>#~/incubator",
                 R"("/opt/a;b|c&d'e(f)*?<>#~/incubator")"},
        PathCase{"LineBreakAndTab", "/opt/a\nb\tc\rd/incubator", R"("/opt/a\nb\tc\rd/incubator")"},
        PathCase{"LeadingAndTrailingBlanks", "/opt/ a /incubator ", R"("/opt/ a /incubator ")"},
        PathCase{"EverythingAtOnce", "/t/\"$`\\%\\\"", R"("/t/\\"\\$\\`\\\\%%\\\\\\"")"}),
    [](const auto& info) { return std::string(info.param.name); });

// The options of the run follow the path, each one argument that comes back unchanged.
TEST(AutostartCommand, RepeatsTheOptionsOfTheRunAsQuotedArguments) {
  const struct {
    const char* name;
    DataDirectory dataDir;
    std::optional<char> decimal;
    // The arguments expected after the executable, unquoted; autostartOptions returns them so, and
    // the quoting is left to autostartCommand.
    std::vector<std::string> options;
    // clang-format off
  } cases[] = {
      {"Neither", {"/opt/inc", DataDirSource::ExecutableDirectory}, std::nullopt, {}},
      {"DataDirOnly", {"/home/u/My Data/$x`%", DataDirSource::CommandLine}, std::nullopt,
       {"--data-dir", "/home/u/My Data/$x`%"}},
      {"DecimalOnly", {"/home/u/.local/share/incubator", DataDirSource::UserDataDirectory}, '.',
       {"--decimal", "."}},
      {"Both", {"/d", DataDirSource::CommandLine}, ',', {"--data-dir", "/d", "--decimal", ","}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A data directory is repeated only if it came from the command line; one found beside the
    // executable or in the user's data directory is left out. A decimal sign is repeated if one
    // was given.
    const auto options = autostartOptions(c.dataDir, c.decimal);
    EXPECT_EQ(options, c.options) << c.name;
#ifndef _WIN32
    // The full argument list must come back through the reader, so the blank, $, backtick and % of
    // the "DataDirOnly" path also test the quoting of options. Left out on Windows, where the
    // command is not an Exec value.
    std::vector<std::string> all{"/usr/bin/incubator"};
    all.insert(all.end(), options.begin(), options.end());
    EXPECT_EQ(desktopArguments(autostartCommand(fs::path("/usr/bin/incubator"), options)), all) << c.name;
#endif
  }
}

TEST(RunValueCommand, ThePathUnchangedInDoubleQuotes) {
  // The path made from UTF-8 as the program makes its paths: a narrow literal would be read in
  // the ANSI code page on Windows.
  EXPECT_EQ(runValueCommand(pathFromUtf8("C:\\Program Files\\Инкубатор\\incubator.exe")),
            "\"C:\\Program Files\\Инкубатор\\incubator.exe\"");
#ifndef _WIN32
  // Without options, the command elsewhere is exactly the quoted path.
  EXPECT_EQ(autostartCommand(fs::path("/a b/c")), desktopExecCommand(fs::path("/a b/c")));
#endif
}

TEST(DesktopEntry, FileTextAndName) {
  // The argument is an Exec value already quoted and escaped; it goes into the text unchanged, so
  // escaping it again would spoil it.
  EXPECT_EQ(desktopEntryText(R"("/opt/my apps/incubator")"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Инкубатор\n"
            "Exec=\"/opt/my apps/incubator\"\n"
            "Terminal=false\n");
  EXPECT_EQ(pathText(desktopEntryFileName()), "Инкубатор.desktop");
}

struct EntryCase {
  const char* name;
  std::string text;
  // The raw value of Exec, still quoted and escaped, or nullopt if the entry has none or is
  // switched off.
  std::optional<std::string> exec;
};

class DesktopEntryReading : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntryReading, ExecOfAnEntryThatIsSwitchedOn) {
  EXPECT_EQ(desktopEntryExec(GetParam().text), GetParam().exec);
}

// Keys must match in full, so Exec[ru] and TryExec do not count, and Exec is taken from the
// [Desktop Entry] group alone. The keys that switch an entry off work on either side of Exec:
// Hidden=true follows it here and the GNOME key precedes it, so the reader cannot answer at the
// first Exec it meets.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryReading,
    ::testing::Values(
        EntryCase{"AsWritten", desktopEntryText(R"("/a b/x")"), R"("/a b/x")"},
        EntryCase{"BlanksAroundTheEqualsSign", "[Desktop Entry]\nExec = \"/x\"  \n", "\"/x\""},
        EntryCase{"CrLfLines", "[Desktop Entry]\r\nName=N\r\nExec=\"/x\"\r\n", "\"/x\""},
        EntryCase{"CommentsAndOtherKeys",
                  "# made by hand\n[Desktop Entry]\nExec[ru]=\"/y\"\nTryExec=/z\nExec=\"/x\"\n", "\"/x\""},
        EntryCase{"ExecOfAnotherGroupIsNotTheEntrys",
                  "[Desktop Action go]\nExec=\"/other\"\n[Desktop Entry]\nExec=\"/x\"\n", "\"/x\""},
        EntryCase{"FirstExecCounts", "[Desktop Entry]\nExec=\"/x\"\nExec=\"/y\"\n", "\"/x\""},
        EntryCase{"NoExec", "[Desktop Entry]\nName=Инкубатор\n", std::nullopt},
        EntryCase{"Empty", "", std::nullopt},
        EntryCase{"HiddenIsDeleted", "[Desktop Entry]\nExec=\"/x\"\nHidden=true\n", std::nullopt},
        EntryCase{"SwitchedOffInGnome", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nExec=\"/x\"\n",
                  std::nullopt},
        EntryCase{"HiddenFalseIsOn", "[Desktop Entry]\nHidden=false\nExec=\"/x\"\n", "\"/x\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative or empty XDG_CONFIG_HOME is passed over as if unset, and the directory falls back to
// .config under HOME. With HOME empty or missing too there is no directory at all.
TEST(XdgAutostartDirectory, ConfigHomeWhenAbsoluteElseHomeConfig) {
#ifdef _WIN32
  GTEST_SKIP() << "the XDG autostart directory is a Linux desktop matter; Windows starts programs from the registry";
#endif
  const struct {
    std::map<std::string, std::string> env;
    std::optional<fs::path> expected;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, fs::path("/cfg/autostart")},
      {{{"XDG_CONFIG_HOME", "relative/cfg"}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
      {{{"HOME", "/home/u"}}, fs::path("/home/u/.config/autostart")},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Stands in for the process environment, so the test neither reads nor changes the real one.
    // An unset variable gives nullopt and an empty one gives "", which keeps the two cases apart.
    const auto env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(xdgAutostartDirectory(env), c.expected);
  }
}

}  // namespace
}  // namespace inc
