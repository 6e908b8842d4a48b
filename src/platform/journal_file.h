#pragma once
// The journal on disk (its format: core/log/journal.h): "incubator.journal" in the data
// directory. A reading is one write() of one record. Making it durable (fdatasync) is the run
// host's to schedule: it is told of the first write after a sync and syncs at most one second
// later and never more than once a second, so that an idle program never touches the disk (an
// SD card wears). No thread of its own: user-mode QEMU, where the arm64 build is tried, never
// starts one.
//
// A save to the day's file first adds a fold record and makes the journal durable, then the day's
// file is written and made durable, then the journal is emptied. Whatever moment a run dies at,
// the next open() finds either readings that are in no file yet, or a fold that tells how far
// the save got: the readings reach the day's file exactly once.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/ports.h"
#include "core/result.h"

namespace inc::platform {

class JournalFile final : public ReadingJournal {
 public:
  static constexpr const char* kFileName = "incubator.journal";

  // What open() found of a run that died.
  struct Recovery {
    std::size_t readings = 0;      // readings put into the day's file
    std::filesystem::path file;    // the day's file they went to (or should have gone to)
    std::string failure;           // why they could not be written; empty when they were
    std::string unwrittenReadings; // then: the readings, UTF-8, framed as the day's file frames them
  };

  // Opens the journal of `dataDir`, after putting what a run that died left in it into the day's
  // file `dailyFile` (in `logDir`, where every fold names its file). A failure: no journal can be
  // kept (the reason for the operator).
  static Result<std::unique_ptr<JournalFile>> open(const std::filesystem::path& dataDir,
                                                   const std::filesystem::path& logDir,
                                                   const std::string& dailyFileName, Recovery& recovery);
  ~JournalFile() override;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  void record(std::string_view line) override;
  void saving(const std::filesystem::path& file, std::uint64_t length) override;
  void saved(bool written) override;
  // The run ends with every reading where it belongs (or where the operator chose): nothing is
  // owed to the next start.
  void discard();

  // Told once when writing the journal starts to fail, with the reason for the operator.
  void onFailure(std::function<void(const std::string&)> tell) { tellFailure_ = std::move(tell); }
  // Told of the first write after a sync: a sync is owed.
  void onUnsynced(std::function<void()> tell) { tellUnsynced_ = std::move(tell); }
  // Makes what was written durable, when anything was since the last sync.
  void sync();
  // Something was written since the last sync.
  bool owesSync() const { return dirty_; }
  // Since the last sync (a save's included); a long time when there was none.
  std::chrono::steady_clock::duration sinceLastSync() const;
  // How many fdatasync calls the journal has had (for tests and benchmarks).
  std::uint64_t syncCount() const { return syncs_; }
  std::filesystem::path path() const { return path_; }

 private:
  JournalFile(int fd, std::filesystem::path path, std::filesystem::path logDir);
  bool writeAll(std::string_view bytes);
  void failed(int error);
  void markDirty();
  void syncNow();

  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path logDir_;
  std::uint64_t size_ = 0;  // the journal's length as this program wrote it
  std::string record_;      // reused for every record
  bool failing_ = false;
  std::function<void(const std::string&)> tellFailure_;
  // The save under way: where the journal stood before its fold record, and its file.
  bool folding_ = false;
  std::uint64_t foldStart_ = 0;
  std::filesystem::path foldFile_;

  std::function<void()> tellUnsynced_;
  bool dirty_ = false;  // written since the last sync
  std::chrono::steady_clock::time_point lastSync_{};
  std::uint64_t syncs_ = 0;
};

}  // namespace inc::platform
