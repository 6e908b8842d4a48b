// Where incubator.ini and log/ live: --data-dir, else beside the executable when it may write
// there, else the per-user data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/config/data_dir.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Checks the order in which chooseDataDirectory picks a place, using real temporary directories
// and a made-up environment. fakeEnvironment returns a lookup that owns its map, so it outlives
// the call that built it. It gives nullopt for a name that is not in the map but an empty string
// for one that is set and empty, and the tests use both. No test depends on the variables of the
// machine it runs on.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DataDirectory, CommandLineWins) {
  TempDir dir;
  const DataDirectory d =
      chooseDataDirectory((dir / "given").string(), dir / "bin" / "incubator", fakeEnvironment({}));
  EXPECT_EQ(d.source, DataDirSource::CommandLine);
  EXPECT_EQ(d.path, dir / "given");
  EXPECT_EQ(configFilePath(d.path), dir / "given" / "incubator.ini");
  EXPECT_FALSE(fs::exists(dir / "given"));  // an explicit choice is not created

  // A relative choice is resolved against the current directory, not against the executable's
  // directory /x.
  const DataDirectory relative = chooseDataDirectory("rel", "/x/incubator", fakeEnvironment({}));
  EXPECT_EQ(relative.path, fs::current_path() / "rel");
}

TEST(DataDirectory, WritableExecutableDirectoryForPortableUse) {
  TempDir dir;
  // HOME is set, so a per-user directory would be possible too. The writable executable directory
  // has to win over it.
  const DataDirectory d = chooseDataDirectory(std::nullopt, dir / "incubator",
                                              fakeEnvironment({{"HOME", (dir / "home").string()}}));
  EXPECT_EQ(d.source, DataDirSource::ExecutableDirectory);
  EXPECT_EQ(d.path, dir.path());
  EXPECT_TRUE(fs::is_empty(dir.path()));  // the probe file is gone
}

struct UserDirCase {
  const char* name;
  std::map<std::string, std::string> env;  // relative to the test directory where it matters
  const char* expected;                    // relative to the test directory
};

TEST(DataDirectory, PerUserDirectoryWhenTheExecutableDirectoryIsNotWritable) {
#ifdef _WIN32
  GTEST_SKIP() << "the per-user directory is %APPDATA% on Windows, and a directory is not made unwritable by POSIX modes there";
#endif
  const UserDirCase cases[] = {
      {"xdg", {{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}}, "xdg/incubator"},
      {"relative xdg is ignored",
       {{"XDG_DATA_HOME", "xdg"}, {"HOME", "@/home"}},
       "home/.local/share/incubator"},
      {"empty xdg", {{"XDG_DATA_HOME", ""}, {"HOME", "@/home"}}, "home/.local/share/incubator"},
      {"home only", {{"HOME", "@/home"}}, "home/.local/share/incubator"},
  };
  // Each row gets a fresh directory, so a folder created for one row cannot satisfy the next.
  for (const auto& c : cases) {
    TempDir dir;
    std::map<std::string, std::string> env;
    // "@/xdg" loses its first two characters and becomes the test directory plus "xdg". Values
    // without the mark, such as "xdg" and the empty one, are passed on unchanged.
    for (const auto& [k, v] : c.env) env[k] = v.rfind("@/", 0) == 0 ? (dir / v.substr(2)).string() : v;
    // The executable's directory does not exist, so nothing can be written there.
    const DataDirectory d =
        chooseDataDirectory(std::nullopt, dir / "gone" / "incubator", fakeEnvironment(env));
    EXPECT_EQ(d.source, DataDirSource::UserDataDirectory) << c.name;
    EXPECT_EQ(d.path, dir / c.expected) << c.name;
    // Unlike a directory given on the command line, this one is created together with its missing
    // parents.
    EXPECT_TRUE(fs::is_directory(d.path)) << c.name;
  }
}

TEST(DataDirectory, NoPlaceAtAllFallsBackToTheExecutableDirectory) {
  TempDir dir;
  // With neither HOME nor XDG_DATA_HOME set there is no per-user place, so the executable's
  // directory is returned although it does not exist.
  const DataDirectory d = chooseDataDirectory(std::nullopt, dir / "gone" / "incubator", fakeEnvironment({}));
  EXPECT_EQ(d.source, DataDirSource::ExecutableDirectory);
  EXPECT_EQ(d.path, dir / "gone");
}

TEST(DataDirectory, OwnExecutablePath) {
  const fs::path self = currentExecutablePath(nullptr);
  EXPECT_TRUE(self.is_absolute());
  EXPECT_TRUE(fs::is_regular_file(self)) << self;
  // Ties the test to the name of its own program: renaming the test binary means changing this
  // line.
  EXPECT_EQ(self.stem(), "core_tests");  // core_tests.exe on Windows
}

}  // namespace
}  // namespace inc
