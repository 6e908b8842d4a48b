// The periodic save into one file per day, byte for byte on disk, the capacity rule's save,
// saves that fail, the closing save and the rescue file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/log/log_files.h"
#include "core/log/rescue_file.h"
#include "core/text/cp1251.h"
#include "core/text/paths.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::StationRig;
using test::telemetryFrame;
using test::TempDir;
using test::writeBytes;

// A station that saves into <tmp>/log, the clock on 14.12.2024.
struct SavingRig : StationRig {
  TempDir tmp;
  fs::path logDir = tmp / "log";
  SavingRig() { station.setDailyLogDirectory(logDir); }
  fs::path dayFile(const char* date = "2024-12-14") const { return logDir / (std::string(date) + ".txt"); }
  // One reading at hh:mm:ss of the clock's day; returns its line.
  std::string readingAt(int h, int m, int s, std::uint8_t outputs = 0x12) {
    clock.t.hour = h, clock.t.minute = m, clock.t.second = s;
    feed(telemetryFrame(0x04, outputs, 600, 598, 251, 55));
    return log.line(log.lineCount() - 1);
  }
};

std::string onDisk(const std::string& utf8) { return utf8ToCp1251(utf8); }

TEST(DailyLogFile, FirstSaveOnACleanDiskCreatesDirectoryAndFileAndClearsTheLines) {
  SavingRig rig;
  const std::string a = rig.readingAt(10, 15, 30);
  const std::string b = rig.readingAt(10, 15, 31, 0x00);
  rig.station.savePending();

  ASSERT_TRUE(fs::is_directory(rig.logDir));
  const std::string bytes = readBytes(rig.dayFile());
  EXPECT_EQ(bytes, "\r\n" + onDisk(a) + "\r\n" + onDisk(b));
  // Windows-1251 on disk: the example line as the controller's readings are written.
  const std::string firstReading =
      "\r\nT1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_"
      "\xCF\xF0\xEE\xE2\xE5\xF2\xF0\xE8\xE2\xE0\xED\xE8\xE5_\xCB\xEE\xF2\xEA\xE8\r\n";
  EXPECT_EQ(bytes.substr(0, firstReading.size()), firstReading);
  EXPECT_FALSE(bytes.ends_with("\n"));  // the last reading's last character ends the file
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_TRUE(rig.station.pendingLogText().empty());
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[0], 37.5);  // the arrays stay
}

TEST(DailyLogFile, SecondSaveTheSameDayAppendsRightAfterTheFirst) {
  SavingRig rig;
  const std::string a = rig.readingAt(10, 0, 0);
  rig.station.savePending();
  const std::string b = rig.readingAt(10, 10, 0);
  const std::string c = rig.readingAt(10, 10, 1);
  rig.station.savePending();

  EXPECT_EQ(readBytes(rig.dayFile()), "\r\n" + onDisk(a) + "\r\n" + onDisk(b) + "\r\n" + onDisk(c));
  EXPECT_EQ(rig.log.lineCount(), 2u);  // only a new file clears the lines
  EXPECT_TRUE(rig.station.pendingLogText().empty());
}

TEST(DailyLogFile, EmptyPendingTextLeavesTheFileByteForByte) {
  SavingRig rig;
  fs::create_directory(rig.logDir);
  const std::string before = "\r\nsome earlier reading\r\n\xFF\x00 tail";
  writeBytes(rig.dayFile(), before);
  rig.log.append("shown line");
  rig.station.savePending();
  EXPECT_EQ(readBytes(rig.dayFile()), before);
  EXPECT_EQ(rig.log.lineCount(), 1u);
}

struct MidnightCase {
  const char* name;
  LocalDateTime before, after;
  const char* oldFile;
  const char* newFile;
};

class MidnightTest : public ::testing::TestWithParam<MidnightCase> {};

// Readings go to the file of the day on which they are saved.
TEST_P(MidnightTest, ReadingsOfTheEveningGoToTheNewDaysFile) {
  const auto& c = GetParam();
  SavingRig rig;
  rig.clock.t = c.before;
  rig.readingAt(23, 50, 0);
  rig.station.savePending();  // the evening's file exists from now on
  const std::string eveningFile = readBytes(rig.dayFile(c.oldFile));

  const std::string late1 = rig.readingAt(23, 58, 0);
  const std::string late2 = rig.readingAt(23, 58, 30);
  rig.clock.t = c.after;  // 00:03 the next day
  rig.station.savePending();

  EXPECT_EQ(readBytes(rig.dayFile(c.oldFile)), eveningFile);
  EXPECT_EQ(readBytes(rig.dayFile(c.newFile)), "\r\n" + onDisk(late1) + "\r\n" + onDisk(late2));
  EXPECT_NE(late1.find(" 23:58:00"), std::string::npos);
  EXPECT_EQ(rig.log.lineCount(), 0u);  // a new day's file: the lines are cleared

  const std::string morning = rig.readingAt(0, 4, 0);
  rig.station.savePending();
  EXPECT_EQ(readBytes(rig.dayFile(c.newFile)),
            "\r\n" + onDisk(late1) + "\r\n" + onDisk(late2) + "\r\n" + onDisk(morning));
  EXPECT_EQ(rig.log.lineCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Days, MidnightTest,
    ::testing::Values(
        MidnightCase{
            "SameMonth", {2024, 12, 14, 23, 50, 0}, {2024, 12, 15, 0, 3, 0}, "2024-12-14", "2024-12-15"},
        MidnightCase{
            "NewYear", {2024, 12, 31, 23, 50, 0}, {2025, 1, 1, 0, 3, 0}, "2024-12-31", "2025-01-01"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save that fails keeps the pending text whole; the operator hears of the failure once per
// streak, and of its end.
TEST(DailyLogFile, FailingSavesAreToldOncePerStreakAndLoseNothing) {
  SavingRig rig;
  fs::create_directories(rig.dayFile());  // a directory where the file should be
  const std::string a = rig.readingAt(10, 0, 0);
  const std::string pending = rig.station.pendingLogText();
  rig.station.savePending();
  EXPECT_EQ(rig.station.pendingLogText(), pending);
  const std::string b = rig.readingAt(10, 10, 0);
  rig.station.savePending();
  ASSERT_EQ(rig.display.balloons.size(), 1u);
  EXPECT_EQ(rig.display.balloons[0].title, "Внимание!");
  EXPECT_EQ(rig.display.balloons[0].text, "Не могу записать файл: " + pathText(rig.dayFile()));
  EXPECT_TRUE(rig.dialogs.messages.empty());
  EXPECT_EQ(rig.display.status, "");

  fs::remove(rig.dayFile());
  const std::string c = rig.readingAt(10, 20, 0);
  rig.station.savePending();  // the next save takes everything out, once, in order
  EXPECT_EQ(readBytes(rig.dayFile()), "\r\n" + onDisk(a) + "\r\n" + onDisk(b) + "\r\n" + onDisk(c));
  EXPECT_TRUE(rig.station.pendingLogText().empty());
  EXPECT_EQ(rig.display.status, "Файл снова записывается: " + pathText(rig.dayFile()));

  // A new streak is told again.
  fs::remove(rig.dayFile());
  fs::create_directories(rig.dayFile());
  rig.readingAt(10, 30, 0);
  rig.station.savePending();
  EXPECT_EQ(rig.display.balloons.size(), 2u);
}

TEST(DailyLogFile, LogDirectoryIsCreatedWithItsParents) {
  SavingRig rig;
  rig.station.setDailyLogDirectory(rig.tmp / "missing" / "log");
  const std::string a = rig.readingAt(10, 0, 0);
  rig.station.savePending();
  EXPECT_EQ(readBytes(rig.tmp / "missing" / "log" / "2024-12-14.txt"), "\r\n" + onDisk(a));
  EXPECT_TRUE(rig.station.pendingLogText().empty());
}

// An append that stops part-way (here the file-size limit; a full disk alike) leaves the file as
// it was, so the retry neither tears a line nor writes one twice.
TEST(DailyLogFile, AnAppendThatFailsPartWayLeavesTheFileAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has neither fork() nor a file-size limit to make a write stop part-way";
#else
  if (std::getenv("INCUBATOR_USER_MODE_QEMU") != nullptr)
    GTEST_SKIP() << "user-mode QEMU never runs a forked child";
  TempDir tmp;
  const fs::path file = tmp / "day.txt";
  const std::string before = "\r\nT1=37,5  T2=37,4";
  writeBytes(file, before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 100, before.size() + 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const Status written = writeFileBytes(file, std::string(4096, 'x'), true);
    _exit(!written && written.error().starts_with("Ошибка записи в файл") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was expected to fail";
  EXPECT_EQ(readBytes(file), before);
#endif
}

TEST(DailyLogFile, WithoutADirectoryNothingIsWritten) {
  StationRig rig;  // no daily log directory: replay and tests
  rig.feed(test::exampleFrame());
  rig.station.savePending();
  EXPECT_TRUE(rig.station.pendingLogText().empty());
  EXPECT_EQ(rig.log.lineCount(), 1u);
}

// Saving off: the save that closing runs creates the day's empty file and must not take the
// unsaved readings with it, so that the closing question still comes.
TEST(DailyLogFile, SavingOffClosingSaveLeavesAnEmptyFileAndKeepsTheReadings) {
  SavingRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = 0; });
  rig.readingAt(10, 0, 0);
  rig.readingAt(10, 0, 1);
  rig.station.savePending();
  ASSERT_TRUE(fs::exists(rig.dayFile()));
  EXPECT_EQ(readBytes(rig.dayFile()), "");
  EXPECT_EQ(rig.log.lineCount(), 2u);
  EXPECT_TRUE(rig.log.modified());
}

// The capacity rule with saving on: pending readings are saved, the lines cleared.
TEST(DailyLogFile, HundredThousandLinesWithSavingOnSaveThePendingAndClear) {
  SavingRig rig;
  for (std::size_t i = 0; i < Station::kMaxLines - 1; ++i) rig.log.append("earlier");
  rig.readingAt(10, 0, 0);
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_EQ(readBytes(rig.dayFile()),
            "\r\n" + onDisk("T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:00:00"
                            "_Проветривание_Лотки"));
}

// Saving off: the readings that the capacity rule clears were written nowhere; they go to the
// day's file first.
TEST(DailyLogFile, HundredThousandLinesWithSavingOffGoToTheDailyFileBeforeClearing) {
  SavingRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = 0; });
  std::string expected;
  for (std::size_t i = 0; i < Station::kMaxLines - 1; ++i) {
    const std::string line = "T1=36,0  T2=36,0  T3=20,0  HM=" + std::to_string(i % 100) +
                             "  OUT=________  14.12.24 09:00:00_Лотки";
    rig.log.append(line);
    expected += "\r\n" + onDisk(line);
  }
  rig.log.append("");  // an empty line carries nothing and is left out
  rig.log.append("; a note");
  expected += "\r\n; a note";
  rig.readingAt(10, 0, 0);
  expected += "\r\n" + onDisk(
                           "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:00:00"
                           "_Проветривание_Лотки");
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_EQ(readBytes(rig.dayFile()), expected);
}

TEST(DailyLogFile, SavingOffRolloverCopiesOnlyThisRunsLinesNotAnOpenedFile) {
  SavingRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = 0; });
  std::string opened;
  for (std::size_t i = 0; i < Station::kMaxLines - 2; ++i) opened += "T1=30,0  T2=30,0  T3=20,0  HM=1\r\n";
  writeBytes(rig.tmp / "old.txt", opened);
  ASSERT_TRUE(rig.station.openLog(rig.tmp / "old.txt"));
  const std::string a = rig.readingAt(10, 0, 0);
  rig.readingAt(10, 0, 1);  // the log reaches 100000 lines and is cleared
  std::string b = a;
  b.replace(b.find("10:00:00"), 8, "10:00:01");
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_EQ(readBytes(rig.dayFile()), "\r\n" + onDisk(a) + "\r\n" + onDisk(b));
}

// Saving off and the daily file cannot be written: the full log keeps its lines, and the write
// (the whole log each time) is tried again once a minute, not at every reading.
TEST(DailyLogFile, SavingOffCapacityKeepsTheLinesAndRetriesOnceAMinute) {
  SavingRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = 0; });
  fs::create_directories(rig.dayFile());  // cannot be written
  for (std::size_t i = 0; i < Station::kMaxLines - 1; ++i) rig.log.append("T1=1");
  rig.readingAt(10, 0, 0);
  EXPECT_EQ(rig.log.lineCount(), Station::kMaxLines);
  EXPECT_EQ(rig.display.balloons.size(), 1u);

  fs::remove(rig.dayFile());
  rig.readingAt(10, 0, 1);  // too soon: no write
  rig.readingAt(10, 0, 59);
  EXPECT_FALSE(fs::exists(rig.dayFile()));
  EXPECT_EQ(rig.log.lineCount(), Station::kMaxLines + 2);

  rig.readingAt(10, 1, 0);  // a minute on: everything goes out, once
  EXPECT_EQ(rig.log.lineCount(), 0u);
  const std::string bytes = readBytes(rig.dayFile());
  EXPECT_EQ(bytes.substr(0, 6), "\r\nT1=1");
  const std::string last = "\r\n" + onDisk(
                                        "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  "
                                        "14.12.24 10:01:00_Проветривание_Лотки");
  EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
  EXPECT_EQ(bytes.size(), (Station::kMaxLines - 1) * 6 + 4 * last.size());
}

// Closing without a question (a signal): with saving on or off, every reading of this run not yet
// on disk goes to the daily file; what cannot be written is handed back whole.
struct ClosingCase {
  const char* name;
  int saveMinutes;
  bool writable;
};

class ClosingSaveTest : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingSaveTest, WritesEveryUnwrittenReadingOrHandsItBack) {
  const auto& c = GetParam();
  SavingRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = c.saveMinutes; });
  const std::string a = rig.readingAt(10, 0, 0);
  rig.station.savePending();  // saving on: a is written; off: only the empty file
  const std::string b = rig.readingAt(10, 0, 1);
  const std::string expected = "\r\n" + onDisk(a) + "\r\n" + onDisk(b);
  if (!c.writable) {
    fs::remove(rig.dayFile());
    fs::create_directories(rig.dayFile());
  }
  const bool allWritten = rig.station.closingSave();
  EXPECT_EQ(allWritten, c.writable);
  if (c.writable) {
    EXPECT_EQ(readBytes(rig.dayFile()), expected);
    EXPECT_EQ(rig.station.unwrittenReadings(), "");
    rig.station.closingSave();  // a second close writes nothing twice
    EXPECT_EQ(readBytes(rig.dayFile()), expected);
  } else {
    const std::string unwritten = c.saveMinutes ? "\r\n" + b : "\r\n" + a + "\r\n" + b;
    EXPECT_EQ(rig.station.unwrittenReadings(), unwritten);
  }
}

INSTANTIATE_TEST_SUITE_P(Saving, ClosingSaveTest,
                         ::testing::Values(ClosingCase{"OnWritable", 10, true},
                                           ClosingCase{"OnUnwritable", 10, false},
                                           ClosingCase{"OffWritable", 0, true},
                                           ClosingCase{"OffUnwritable", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RescueFile, GoesToTheStateDirectoryInTheDailyFilesBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "the state directory is %LOCALAPPDATA% on Windows, not XDG_STATE_HOME";
#endif
  TempDir tmp;
  const LocalDateTime t{2024, 12, 14, 9, 5, 7};
  const auto env = [&](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "XDG_STATE_HOME") return (tmp / "state").string();
    return std::nullopt;
  };
  const auto first = writeRescueFile("\r\nT1=37,5 Лотки", t, env);
  const auto second = writeRescueFile("\r\nT1=37,6", t, env);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, tmp / "state" / "incubator" / "rescue" / "2024-12-14-090507.txt");
  EXPECT_EQ(*second, tmp / "state" / "incubator" / "rescue" / "2024-12-14-090507-2.txt");
  EXPECT_EQ(readBytes(*first), "\r\nT1=37,5 " + onDisk("Лотки"));
}

TEST(RescueFile, PlacesFollowTheEnvironmentAndNeverASharedDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "the state directory is %LOCALAPPDATA% on Windows, not XDG_STATE_HOME or HOME";
#endif
  using Env = std::map<std::string, std::string>;
  const auto places = [](Env vars, std::optional<fs::path> dataDir) {
    return rescueDirectories(
        [vars](const char* name) -> std::optional<std::string> {
          const auto it = vars.find(name);
          return it == vars.end() ? std::nullopt : std::optional(it->second);
        },
        dataDir);
  };
  using Paths = std::vector<fs::path>;
  EXPECT_EQ(places({{"XDG_STATE_HOME", "/st"}, {"HOME", "/h"}, {"XDG_RUNTIME_DIR", "/run/u"}}, fs::path("/d")),
            (Paths{"/st/incubator/rescue", "/h/.local/state/incubator/rescue", "/d/rescue", "/run/u/incubator/rescue"}));
  EXPECT_EQ(places({{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}}, std::nullopt),
            (Paths{"/h/.local/state/incubator/rescue"}));
  EXPECT_EQ(places({{"HOME", "relative"}, {"XDG_RUNTIME_DIR", "also-relative"}}, fs::path("/d")),
            (Paths{"/d/rescue"}));
  EXPECT_EQ(places({{"TMPDIR", "/tmp"}}, std::nullopt), Paths{});
}

#ifndef _WIN32
// A state directory that cannot be had (a file in its place): the next of the user's own places.
// With none left the rescue fails: it never falls back to a shared directory.
TEST(RescueFile, GoesToTheNextOwnPlaceAndNeverToTheTemporaryDirectory) {
  TempDir tmp;
  writeBytes(tmp / "state", "a file where a directory should be");
  fs::create_directories(tmp / "data");
  const auto env = [&](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "XDG_STATE_HOME") return (tmp / "state").string();
    return std::nullopt;
  };
  const auto file = writeRescueFile("\r\nT1=1", {2024, 12, 14, 9, 5, 7}, env, tmp / "data");
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(*file, tmp / "data" / "rescue" / "2024-12-14-090507.txt");
  EXPECT_EQ(readBytes(*file), "\r\nT1=1");
  struct stat st {};
  ASSERT_EQ(::stat(file->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((tmp / "data" / "rescue").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const auto nowhere = writeRescueFile("\r\nT1=1", {2024, 12, 14, 9, 5, 8}, env, std::nullopt);
  EXPECT_FALSE(nowhere);
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "incubator-rescue" / "2024-12-14-090508.txt"));
}

// A name planted beforehand, as a link to another file, is neither followed nor overwritten.
TEST(RescueFile, APlantedLinkIsNeitherFollowedNorOverwritten) {
  TempDir tmp;
  const fs::path dir = tmp / "state" / "incubator" / "rescue";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
  writeBytes(tmp / "victim", "keep me");
  fs::create_symlink(tmp / "victim", dir / "2024-12-14-090507.txt");
  const auto env = [&](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "XDG_STATE_HOME") return (tmp / "state").string();
    return std::nullopt;
  };
  const auto file = writeRescueFile("\r\nT1=2", {2024, 12, 14, 9, 5, 7}, env);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(*file, dir / "2024-12-14-090507-2.txt");
  EXPECT_EQ(readBytes(tmp / "victim"), "keep me");
}
#endif

}  // namespace
}  // namespace inc
