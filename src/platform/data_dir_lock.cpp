#include "platform/data_dir_lock.h"

#include <cerrno>

#include "core/text/system_error.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace inc::platform {
namespace {

constexpr const char* kLockFileName = "incubator.lock";

#ifndef _WIN32
// Linux's lock of an open file: held by this open of the file alone, so that no other open and
// close of the same file in this process can end it by accident (as a classic record lock
// would), and a second take in the same process is refused like one from another process.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif
#endif

std::string holderText(long pid, const std::string& command) {
  return std::to_string(pid) + "\n" + command + "\n";
}

// What the holder wrote into the file: its process id, then its command.
DataDirLock::Holder readHolder(const std::filesystem::path& file) {
  DataDirLock::Holder h;
  std::ifstream in(file, std::ios::binary);
  std::string pid;
  if (!std::getline(in, pid)) return h;
  try {
    h.pid = std::stol(pid);
  } catch (const std::exception&) {
    h.pid = 0;
  }
  std::getline(in, h.command);
  return h;
}

}  // namespace

std::filesystem::path DataDirLock::lockFile(const std::filesystem::path& dir) { return dir / kLockFileName; }

std::string describeHolder(const DataDirLock::Holder& holder) {
  if (holder.pid <= 0) return holder.command.empty() ? std::string("?") : holder.command;
  std::string text = std::to_string(holder.pid);
  if (!holder.command.empty()) text += " (" + holder.command + ")";
  return text;
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept { *this = std::move(other); }

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this == &other) return *this;
  release();
#ifdef _WIN32
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
  refused_ = std::exchange(other.refused_, false);
  holder_ = std::move(other.holder_);
  failure_ = std::move(other.failure_);
  return *this;
}

DataDirLock::~DataDirLock() { release(); }

#ifndef _WIN32

bool DataDirLock::held() const { return fd_ >= 0; }

void DataDirLock::release() {
  if (fd_ < 0) return;
  // Emptied first: a file left behind names no holder. Closing the file ends the lock.
  if (::ftruncate(fd_, 0) != 0) {
    // nothing to do: the lock ends with the close all the same
  }
  ::close(fd_);
  fd_ = -1;
}

DataDirLock DataDirLock::take(const std::filesystem::path& dir, const std::string& command) {
  DataDirLock lock;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a new data directory is made here at the latest
  const std::filesystem::path file = lockFile(dir);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    lock.failure_ = fileErrorText("Не удаётся открыть файл блокировки", file, errno);
    return lock;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    lock.failure_ = fileErrorText("Не удаётся открыть файл блокировки", file, EINVAL);
    ::close(fd);
    return lock;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the start to the end, whatever the file's size
  if (::fcntl(fd, kSetLock, &whole) != 0) {
    const int error = errno;
    if (error != EAGAIN && error != EACCES) {  // no holder: the lock itself failed
      lock.failure_ = fileErrorText("Не удаётся заблокировать файл", file, error);
      ::close(fd);
      return lock;
    }
    lock.refused_ = true;
    lock.holder_ = readHolder(file);
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  const std::string text = holderText(static_cast<long>(::getpid()), command);
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
  }
  return lock;
}

#else

bool DataDirLock::held() const { return handle_ != nullptr; }

void DataDirLock::release() {
  if (handle_ == nullptr) return;
  ::CloseHandle(static_cast<HANDLE>(handle_));  // closing the handle ends the lock
  handle_ = nullptr;
}

DataDirLock DataDirLock::take(const std::filesystem::path& dir, const std::string& command) {
  DataDirLock lock;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a new data directory is made here at the latest
  const std::filesystem::path file = lockFile(dir);
  // Others may read the holder's lines while the file is locked.
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_SHARING_VIOLATION) {
      lock.refused_ = true;
      lock.holder_ = readHolder(file);
    } else {
      lock.failure_ = fileErrorText("Не удаётся открыть файл блокировки", file, EACCES);
    }
    return lock;
  }
  // The lock covers a byte far beyond the holder's lines, so that they stay readable.
  OVERLAPPED at{};
  at.Offset = 0x7fffffff;
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    ::CloseHandle(h);
    lock.refused_ = true;
    lock.holder_ = readHolder(file);
    return lock;
  }
  lock.handle_ = h;
  const std::string text = holderText(static_cast<long>(::_getpid()), command);
  ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  ::SetEndOfFile(h);
  DWORD written = 0;
  ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return lock;
}

#endif

}  // namespace inc::platform
