// Three weeks of readings at one a second on a clock of the test's own: periodic saves, 21
// midnights, a full disk for an hour, the log folder gone for an hour, the 100,000-line rule.
// Every reading must end in the daily files (or the rescue file written at the end) exactly
// once, in order, with no torn line, and the memory in use must stay flat.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <malloc.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log/log_files.h"
#include "core/log/rescue_file.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr long long kDay = 86400;
constexpr long long kReadings = 21 * kDay;  // 1,814,400
constexpr long long kSaveEvery = 600;       // the default ten minutes

// The local time `s` seconds after 2025-02-20 00:00:00 (the end of February falls inside).
LocalDateTime timeAt(long long s) {
  const sys_seconds tp = sys_days{2025y / February / 20} + seconds(s);
  const sys_days day = floor<days>(tp);
  const year_month_day ymd{day};
  const hh_mm_ss hms{tp - day};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count())};
}

// "dd.mm.yy hh:mm:ss" as a reading line carries its time.
std::string stampOf(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d:%02d", t.day, t.month, t.year % 100, t.hour,
                t.minute, t.second);
  return text;
}

#ifdef _WIN32
// Windows' C library has no mallinfo: the process's private memory stands in for the heap.
std::size_t bytesInUse() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters))
    return 0;
  return counters.PrivateUsage;
}
#else
std::size_t bytesInUse() { return mallinfo2().uordblks; }
#endif

// A fault that lasts an hour, from `start` (seconds since the beginning).
struct Fault {
  long long start;
  void (*begin)(const fs::path& logDir, const fs::path& dayFile, const fs::path& aside);
  void (*end)(const fs::path& logDir, const fs::path& dayFile, const fs::path& aside);
};

// The disk is full: the day's file is moved aside and /dev/full takes its place, so appends
// fail with ENOSPC as on a full disk.
void diskFullBegins(const fs::path&, const fs::path& dayFile, const fs::path& aside) {
  fs::rename(dayFile, aside);
  fs::create_symlink("/dev/full", dayFile);
}
void diskFullEnds(const fs::path&, const fs::path& dayFile, const fs::path& aside) {
  fs::remove(dayFile);
  fs::rename(aside, dayFile);
}
// The log folder is gone (an unmounted stick): a plain file stands where it was.
void folderGoneBegins(const fs::path& logDir, const fs::path&, const fs::path& aside) {
  fs::rename(logDir, aside);
  test::writeBytes(logDir, "not a folder");
}
void folderGoneEnds(const fs::path& logDir, const fs::path&, const fs::path& aside) {
  fs::remove(logDir);
  fs::rename(aside, logDir);
}

struct SoakRig : test::StationRig {
  test::TempDir tmp;
  fs::path logDir = tmp / "log";
  fs::path aside = tmp / "aside";
  std::vector<std::size_t> dailyBytesInUse;

  explicit SoakRig(int saveMinutes) {
    station.setDailyLogDirectory(logDir);
    test::changeOptions(station, [&](Options& o) { o.SaveIntervalMinutes = saveMinutes; });
  }
  fs::path dayFile() const { return logDir / dailyLogFileName(clock.t); }

  // Runs the three weeks; returns the readings the closing save could not write.
  std::string run(const std::vector<Fault>& faults) {
    const auto frame = test::telemetryFrame(0x04, 0x12, 600, 598, 251, 55);
    const Fault* active = nullptr;
    for (long long s = 0; s < kReadings; ++s) {
      clock.t = timeAt(s);
      for (const Fault& f : faults) {
        if (s == f.start) (active = &f)->begin(logDir, dayFile(), aside);
        if (s == f.start + 3600 && active == &f) {
          f.end(logDir, dayFile(), aside);
          active = nullptr;
        }
      }
      feed(frame);
      if (station.options().SaveIntervalMinutes != 0 && (s + 1) % kSaveEvery == 0)
        station.savePending();
      if ((s + 1) % kDay == 0) dailyBytesInUse.push_back(bytesInUse());
    }
    if (active != nullptr) {
      if (station.closingSave()) return {};
      return station.unwrittenReadings();
    }
    EXPECT_TRUE(station.closingSave());
    return {};
  }

  // Every line of the daily files (in date order) and then of `rescued`, checked against the
  // readings' times in order.
  void expectEveryReadingOnce(const std::string& rescuedFile) const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(logDir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (!rescuedFile.empty()) files.emplace_back(rescuedFile);
    long long next = 0;
    for (const fs::path& file : files) {
      const std::string bytes = test::readBytes(file);
      ASSERT_TRUE(bytes.empty() || bytes.starts_with("\r\n")) << file;
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t lineStart = at + 2;
        std::size_t lineEnd = bytes.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = bytes.size();
        const std::string_view line(bytes.data() + lineStart, lineEnd - lineStart);
        const std::size_t out = line.find("OUT=");
        ASSERT_TRUE(line.starts_with("T1=") && out != std::string_view::npos && line.size() >= out + 31)
            << "torn line in " << file << ": " << line;
        ASSERT_LT(next, kReadings) << "more lines than readings, in " << file;
        ASSERT_EQ(line.substr(out + 14, 17), stampOf(timeAt(next))) << "reading " << next << " in " << file;
        ++next;
        at = lineEnd;
      }
    }
    EXPECT_EQ(next, kReadings);
  }

  // The failing saves were felt and told: one balloon per fault.
  std::size_t saveWarnings() const {
    return static_cast<std::size_t>(
        std::count_if(display.balloons.begin(), display.balloons.end(),
                      [](const auto& b) { return b.text.starts_with("Не могу записать файл: "); }));
  }

  void expectFlatMemory() const {
    ASSERT_EQ(dailyBytesInUse.size(), 21u);
    const std::size_t settled = dailyBytesInUse[1];
    for (std::size_t day = 2; day < dailyBytesInUse.size(); ++day)
      EXPECT_LE(dailyBytesInUse[day], settled + settled / 4 + (1u << 20)) << "day " << day + 1;
  }
};

// Saving every ten minutes: a full disk for an hour on day 7, the log folder gone for the last
// hour of the run (its readings go to the rescue file).
TEST(Soak, ThreeWeeksWithPeriodicSavesLoseNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "its faults are a link to /dev/full and POSIX modes, which Windows does not have";
#endif
  SoakRig rig(10);
  const std::string unwritten = rig.run({{6 * kDay + 13 * 3600 + 17, diskFullBegins, diskFullEnds},
                                         {kReadings - 3600, folderGoneBegins, folderGoneEnds}});
  ASSERT_FALSE(unwritten.empty());
  const auto rescued =
      writeRescueFile(unwritten, rig.clock.t, [&](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "XDG_STATE_HOME") return (rig.tmp / "state").string();
        return std::nullopt;
      });
  ASSERT_TRUE(rescued);
  folderGoneEnds(rig.logDir, {}, rig.aside);
  EXPECT_EQ(rig.saveWarnings(), 2u);
  rig.expectEveryReadingOnce(rescued->string());
  rig.expectFlatMemory();
  EXPECT_TRUE(rig.station.pendingLogText().capacity() < (1u << 20));
}

// Saving off: the 100,000-line rule writes the log eighteen times; one of them falls in an hour
// with the folder gone and is retried once a minute until it is back.
TEST(Soak, ThreeWeeksWithSavingOffLoseNothingAcrossEighteenRollovers) {
  SoakRig rig(0);
  const std::string unwritten = rig.run({{300000 - 1800, folderGoneBegins, folderGoneEnds}});
  EXPECT_TRUE(unwritten.empty());
  EXPECT_EQ(rig.saveWarnings(), 1u);
  rig.expectEveryReadingOnce({});
  rig.expectFlatMemory();
}

}  // namespace
}  // namespace inc
