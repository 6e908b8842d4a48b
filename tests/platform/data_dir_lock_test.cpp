// The data-directory lock alone: it has no Qt, so it is built and tested on every system the
// program is built for, Windows (LockFileEx) as well as Linux (an open file's record lock).
#include "platform/data_dir_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace inc::platform {
namespace {

namespace fs = std::filesystem;

long thisProcess() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

class DataDirLockTest : public ::testing::Test {
 protected:
  DataDirLockTest()
      : dir_(fs::temp_directory_path() / ("incubator-lock-" + std::to_string(std::random_device{}()))) {}
  ~DataDirLockTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// A second program on the same directory is refused and told who holds it; the lock is held
// by the open file itself, so even a second take within one process is refused.
TEST_F(DataDirLockTest, SecondTakeIsRefusedAndNamesTheHolder) {
  const DataDirLock first = DataDirLock::take(dir_ / "new" / "data", "incubator monitor");
  ASSERT_TRUE(first.held());
  const DataDirLock second = DataDirLock::take(dir_ / "new" / "data", "incubator");
  EXPECT_FALSE(second.held());
  ASSERT_TRUE(second.refused());
  EXPECT_EQ(second.holder().pid, thisProcess());
  EXPECT_EQ(second.holder().command, "incubator monitor");
  EXPECT_EQ(describeHolder(second.holder()), std::to_string(thisProcess()) + " (incubator monitor)");
}

// A lock let go of (the program ended, or the lock moved on and its old owner died) frees the
// directory for the next program at once.
TEST_F(DataDirLockTest, LockLetGoOfFreesTheDirectory) {
  {
    DataDirLock first = DataDirLock::take(dir_, "incubator");
    ASSERT_TRUE(first.held());
    DataDirLock moved = std::move(first);
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(moved.held());
    EXPECT_TRUE(DataDirLock::take(dir_, "incubator").refused());
  }
  const DataDirLock next = DataDirLock::take(dir_, "incubator monitor");
  EXPECT_TRUE(next.held());
}

// A lock that cannot be taken for any reason but a living holder is neither held nor refused:
// it says why, and the program does not start (an unlocked program could share the daily files).
TEST_F(DataDirLockTest, ALockThatCannotBeTakenSaysWhy) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // gives the data directory
  };
  const Case cases[] = {
      {"data directory under a file",
       [](const fs::path& d) {
         std::ofstream(d / "plain-file") << "not a directory";
         return d / "plain-file" / "data";
       }},
      {"directory in the lock file's place",
       [](const fs::path& d) {
         fs::create_directories(d / "data" / "incubator.lock");
         return d / "data";
       }},
#ifndef _WIN32
      {"link in the lock file's place",
       [](const fs::path& d) {
         fs::create_directories(d / "data");
         fs::create_symlink(d / "elsewhere", d / "data" / "incubator.lock");
         return d / "data";
       }},
      {"pipe in the lock file's place",
       [](const fs::path& d) {
         fs::create_directories(d / "data");
         ::mkfifo((d / "data" / "incubator.lock").c_str(), 0600);
         return d / "data";
       }},
#endif
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const DataDirLock lock = DataDirLock::take(c.make(dir_), "incubator");
    EXPECT_FALSE(lock.held()) << c.name;
    EXPECT_FALSE(lock.refused()) << c.name;
    EXPECT_FALSE(lock.failure().empty()) << c.name;
  }
}

}  // namespace
}  // namespace inc::platform
