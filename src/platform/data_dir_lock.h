#pragma once
// One program per data directory. Two programs writing one daily file would interleave the
// readings of two controllers in it without a word, so the window and the monitor hold a lock on
// their data directory while they run, and a second one on the same directory is refused.
//
// The lock is the kernel's (a record lock on "incubator.lock" in the directory; LockFileEx on
// Windows): a program that crashes or is killed lets go of it with its last breath, so nothing
// stale ever blocks the next start. The file also names its holder (process id and command), so
// the refusal can say who holds the directory.
#include <filesystem>
#include <string>

namespace inc::platform {

class DataDirLock {
 public:
  struct Holder {
    long pid = 0;         // 0: not known
    std::string command;  // as the holder described itself; may be empty
  };

  // Tries to take the lock of `dir` for this process, describing the holder as `command`.
  static DataDirLock take(const std::filesystem::path& dir, const std::string& command);
  static std::filesystem::path lockFile(const std::filesystem::path& dir);

  DataDirLock() = default;
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();  // lets go of the lock

  // This process holds the directory.
  bool held() const;
  // Another program holds it; holder() says which.
  bool refused() const { return refused_; }
  const Holder& holder() const { return holder_; }
  // Neither: the lock could not be taken for another reason (a read-only directory or lock
  // file, a directory in its place); failure() says why, for the operator. The program does not
  // run then: unlocked, a second program could write the same daily files.
  bool unavailable() const { return !held() && !refused_; }
  const std::string& failure() const { return failure_; }

 private:
  void release();

#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool refused_ = false;
  Holder holder_;
  std::string failure_;
};

// The holder in a few words: "1234 (incubator monitor)", or "?" where nothing is known.
std::string describeHolder(const DataDirLock::Holder& holder);

}  // namespace inc::platform
