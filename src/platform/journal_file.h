#pragma once
// The journal on disk (its format: core/log/journal.h): "incubator.journal" in the data
// directory. A reading is one write() of one record; a thread of its own makes the file durable
// (fdatasync) at most one second after a write and never more than once a second, so that the
// receive path never waits for the disk and an idle program never touches it (an SD card wears).
//
// A save to the day's file first adds a fold record and makes the journal durable, then the day's
// file is written and made durable, then the journal is emptied. Whatever moment a run dies at,
// the next open() finds either readings that are in no file yet, or a fold that tells how far
// the save got: the readings reach the day's file exactly once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
  // How many fdatasync calls the journal has had (for tests and benchmarks).
  std::uint64_t syncCount() const;
  std::filesystem::path path() const { return path_; }

 private:
  JournalFile(int fd, std::filesystem::path path, std::filesystem::path logDir);
  bool writeAll(std::string_view bytes);
  void failed(int error);
  void markDirty();
  void syncNow();
  void syncLoop();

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

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool dirty_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point lastSync_{};
  std::uint64_t syncs_ = 0;
  std::thread syncer_;
};

}  // namespace inc::platform
