// The journal on disk: what a run that died left is put into the day's file exactly once,
// whatever moment of a save the death came at; a save empties it; the disk is synced at most
// once a second and not at all while nothing comes.
#include "platform/journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/log/journal.h"
#include "core/text/cp1251.h"

namespace inc::platform {
namespace {

namespace fs = std::filesystem;
constexpr const char* kDay = "2024-12-14.txt";

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class JournalFileTest : public ::testing::Test {
 protected:
  JournalFileTest() : dir_(fs::temp_directory_path() / ("incubator-journal-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(dir_ / "log");
  }
  ~JournalFileTest() override {
    std::error_code ec;
    fs::permissions(dir_ / "log", fs::perms::owner_all, fs::perm_options::replace, ec);
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<JournalFile> open(JournalFile::Recovery& recovery) {
    auto opened = JournalFile::open(dir_, dir_ / "log", kDay, recovery);
    EXPECT_TRUE(opened) << opened.error();
    return opened ? std::move(*opened) : nullptr;
  }
  fs::path journalPath() const { return dir_ / JournalFile::kFileName; }
  fs::path day() const { return dir_ / "log" / kDay; }

  fs::path dir_;
};

// A reading is in the file the moment record() returns; a run that dies then leaves it for the
// next start, which puts it into the day's file once and empties the journal.
TEST_F(JournalFileTest, ReadingsOfARunThatDiedReachTheDaysFileOnce) {
  writeBytes(day(), "\r\nearlier");
  {
    JournalFile::Recovery none;
    auto journal = open(none);
    journal->record("12:00:01 T1=37,5  Лотки");
    journal->record("12:00:02 T1=37,6");
    EXPECT_EQ(readBytes(journalPath()), utf8ToCp1251("12:00:01 T1=37,5  Лотки") + "\n12:00:02 T1=37,6\n");
  }  // the run "dies": nothing saved
  JournalFile::Recovery recovery;
  auto journal = open(recovery);
  EXPECT_EQ(recovery.readings, 2u);
  EXPECT_TRUE(recovery.failure.empty()) << recovery.failure;
  EXPECT_EQ(recovery.file, day());
  EXPECT_EQ(readBytes(day()), "\r\nearlier\r\n" + utf8ToCp1251("12:00:01 T1=37,5  Лотки") + "\r\n12:00:02 T1=37,6");
  EXPECT_EQ(fs::file_size(journalPath()), 0u);

  journal.reset();
  JournalFile::Recovery again;
  journal = open(again);
  EXPECT_EQ(again.readings, 0u);
  EXPECT_EQ(readBytes(day()), "\r\nearlier\r\n" + utf8ToCp1251("12:00:01 T1=37,5  Лотки") + "\r\n12:00:02 T1=37,6");
}

// A save goes: fold record, the day's file, the journal emptied. A death at each step between
// leaves what the next start needs to end with every reading in the file once.
TEST_F(JournalFileTest, ADeathAtAnyMomentOfASaveLosesAndDoublesNothing) {
  const std::string readings = "\r\nr1\r\nr2\r\nr3";
  const std::string before = "\r\nold";
  struct Moment {
    const char* name;
    std::size_t writtenOfSave;  // bytes of the save the day's file had got
    bool journalEmptied;
  } moments[] = {{"before the file was touched", 0, false},
                 {"in the middle of the file's write", 5, false},
                 {"after the file's write", readings.size(), false},
                 {"after the journal was emptied", readings.size(), true}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    writeBytes(day(), before);
    std::string journalBytes = "r1\nr2\nr3\n";
    journalBytes += journal::foldRecord({kDay, before.size(), readings.size()});
    writeBytes(journalPath(), m.journalEmptied ? "" : journalBytes);
    writeBytes(day(), before + readings.substr(0, m.writtenOfSave));

    JournalFile::Recovery recovery;
    auto journal = open(recovery);
    EXPECT_EQ(readBytes(day()), before + readings);
    EXPECT_EQ(fs::file_size(journalPath()), 0u);
    EXPECT_EQ(recovery.readings, m.writtenOfSave < readings.size() ? 3u : 0u);
  }
}

// The saves of a run as the station drives them: the journal is emptied by a save that went
// through and keeps its readings (without the fold record) when the save failed.
TEST_F(JournalFileTest, ASaveEmptiesItAndAFailedSaveKeepsTheReadings) {
  JournalFile::Recovery none;
  auto journal = open(none);
  journal->record("r1");
  journal->saving(day(), 4);
  EXPECT_NE(readBytes(journalPath()).find("\x01" "fold 0 4 2024-12-14.txt\n"), std::string::npos);
  journal->saved(false);
  EXPECT_EQ(readBytes(journalPath()), "r1\n");

  journal->record("r2");
  writeBytes(day(), "\r\nr1\r\nr2");
  journal->saving(day(), 8);
  journal->saved(true);
  EXPECT_EQ(fs::file_size(journalPath()), 0u);

  journal->saving(day(), 0);  // nothing recorded since: no fold record, nothing to empty
  journal->saved(true);
  EXPECT_EQ(fs::file_size(journalPath()), 0u);
}

// The day's file cannot be written at the start (a folder in its place): the readings are
// handed back for the run's own saves, and the journal keeps them (should this run die too).
TEST_F(JournalFileTest, ADirectoryInTheDaysFilesPlaceHandsTheReadingsBack) {
  writeBytes(journalPath(), "r1\nr2\n");
  fs::create_directories(day());
  JournalFile::Recovery recovery;
  auto journal = open(recovery);
  EXPECT_FALSE(recovery.failure.empty());
  EXPECT_EQ(recovery.unwrittenReadings, "\r\nr1\r\nr2");
  EXPECT_EQ(readBytes(journalPath()), "r1\nr2\n");
  journal->record("r3");
  EXPECT_EQ(readBytes(journalPath()), "r1\nr2\nr3\n");
}

// The host is told when a sync is owed: at the first write after a sync, not at every write,
// and not at all while nothing is written. A save's own sync pays the debt.
TEST_F(JournalFileTest, TellsOnceWhenASyncIsOwed) {
  JournalFile::Recovery none;
  auto journal = open(none);
  int told = 0;
  journal->onUnsynced([&] { ++told; });
  journal->sync();
  EXPECT_EQ(journal->syncCount(), 0u) << "nothing written, nothing to sync";
  for (int i = 0; i < 5; ++i) journal->record("r");
  EXPECT_EQ(told, 1);
  journal->sync();
  EXPECT_EQ(journal->syncCount(), 1u);
  journal->sync();
  EXPECT_EQ(journal->syncCount(), 1u);
  journal->record("r");
  EXPECT_EQ(told, 2);
  writeBytes(day(), "\r\nr\r\nr\r\nr\r\nr\r\nr\r\nr");
  journal->saving(day(), 6);  // its fold record is synced: the owed sync with it
  journal->saved(true);
  journal->sync();
  EXPECT_EQ(journal->syncCount(), 2u);
}

TEST_F(JournalFileTest, RefusesALinkOrADirectoryInItsPlace) {
  fs::create_directories(journalPath());
  JournalFile::Recovery recovery;
  EXPECT_FALSE(JournalFile::open(dir_, dir_ / "log", kDay, recovery));
  fs::remove(journalPath());
  writeBytes(dir_ / "elsewhere", "x");
  fs::create_symlink(dir_ / "elsewhere", journalPath());
  EXPECT_FALSE(JournalFile::open(dir_, dir_ / "log", kDay, recovery));
  EXPECT_EQ(readBytes(dir_ / "elsewhere"), "x");
}

}  // namespace
}  // namespace inc::platform
