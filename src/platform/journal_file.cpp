#include "platform/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/log/journal.h"
#include "core/text/cp1251.h"
#include "core/text/system_error.h"

namespace inc::platform {
namespace fs = std::filesystem;
namespace {

std::optional<std::uint64_t> fileSize(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Result<std::string> readJournal(int fd, const fs::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failure{fileErrorText("Не удаётся прочитать журнал показаний", path, errno)};
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{fileErrorText("Не удаётся прочитать журнал показаний", path, errno)};
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

// The readings appended to the day's file and on its disk; a failure leaves the file as it was.
Status appendDurably(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Failure{fileErrorText("Не удаётся создать файл", file, errno)};
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  if (!writeFully(fd, bytes) || ::fdatasync(fd) != 0) {
    const int error = errno;
    if (sized) {
      [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size);
    }
    ::close(fd);
    return Failure{fileErrorText("Ошибка записи в файл", file, error)};
  }
  ::close(fd);
  return {};
}

Status syncFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure{fileErrorText("Не удаётся открыть файл", file, errno)};
  const int rc = ::fdatasync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) return Failure{fileErrorText("Ошибка записи в файл", file, error)};
  return {};
}

// Only a day's file may be named by a fold: "yyyy-mm-dd.txt", nothing that leads elsewhere.
bool isDailyFileName(const std::string& name) {
  if (name.size() != 14 || name.substr(10) != ".txt") return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

// What a run that died left: into the day's file, once. The journal is emptied when that
// worked; otherwise it is left holding just the readings, for the next save of this run.
void recover(int fd, const fs::path& journalPath, const fs::path& logDir, const std::string& todayName,
             JournalFile::Recovery& out) {
  auto bytes = readJournal(fd, journalPath);
  if (!bytes) {
    out.failure = bytes.error();
    return;
  }
  if (bytes->empty()) return;
  const journal::Contents contents = journal::parse(*bytes);
  const bool foldNamesDay = contents.fold && isDailyFileName(contents.fold->fileName);
  const fs::path file = logDir / (foldNamesDay ? contents.fold->fileName : todayName);
  const auto recovery = journal::recoveryFor(contents, foldNamesDay ? fileSize(file) : std::nullopt);
  out.file = file;
  if (recovery == journal::Recovery::Nothing || recovery == journal::Recovery::AlreadyInFile) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, 0);
    return;
  }
  if (recovery == journal::Recovery::CutTornAndAppend && ::truncate(file.c_str(), contents.fold->sizeBefore) != 0) {
    out.failure = fileErrorText("Ошибка записи в файл", file, errno);
  }
  // This replay is a save like any other: its own fold record first, so that a death in the
  // middle of it is recovered as exactly as a death in a periodic save.
  const journal::Fold fold{file.filename().string(), fileSize(file).value_or(0), contents.dailyBytes.size()};
  bool ok = out.failure.empty() && ::ftruncate(fd, static_cast<off_t>(contents.recordsEnd)) == 0 &&
            ::lseek(fd, 0, SEEK_END) >= 0 && writeFully(fd, journal::foldRecord(fold)) && ::fdatasync(fd) == 0;
  if (ok) {
    if (const Status appended = appendDurably(file, contents.dailyBytes); !appended) {
      out.failure = appended.error();
      ok = false;
    }
  } else if (out.failure.empty()) {
    out.failure = fileErrorText("Ошибка записи в файл", journalPath, errno);
  }
  if (ok) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, 0);
    out.readings = contents.readings;
    return;
  }
  // Kept for this run's next save (and, should this run die too, for the next start).
  [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(contents.recordsEnd));
  out.readings = contents.readings;
  out.unwrittenReadings = cp1251ToUtf8(contents.dailyBytes);
}

}  // namespace

Result<std::unique_ptr<JournalFile>> JournalFile::open(const fs::path& dataDir, const fs::path& logDir,
                                                       const std::string& dailyFileName, Recovery& recovery) {
  const fs::path path = dataDir / kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Failure{fileErrorText("Не удаётся открыть журнал показаний", path, errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failure{fileErrorText("Не удаётся открыть журнал показаний", path, EINVAL)};
  }
  recover(fd, path, logDir, dailyFileName, recovery);
  std::unique_ptr<JournalFile> journal(new JournalFile(fd, path, logDir));
  return journal;
}

JournalFile::JournalFile(int fd, fs::path path, fs::path logDir)
    : fd_(fd), path_(std::move(path)), logDir_(std::move(logDir)) {
  size_ = fileSize(path_).value_or(0);
  record_.reserve(256);
}

JournalFile::~JournalFile() {
  sync();
  ::close(fd_);
}

bool JournalFile::writeAll(std::string_view bytes) {
  if (writeFully(fd_, bytes)) {
    size_ += bytes.size();
    failing_ = false;
    return true;
  }
  failed(errno);
  // Half a record would run into the next one: the journal goes back to its last whole record.
  [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(size_));
  return false;
}

void JournalFile::failed(int error) {
  if (failing_) return;
  failing_ = true;
  if (tellFailure_) tellFailure_(fileErrorText("Ошибка записи в журнал показаний", path_, error));
}

void JournalFile::record(std::string_view line) {
  record_.clear();
  journal::appendReading(record_, line);
  if (writeAll(record_)) markDirty();
}

void JournalFile::saving(const fs::path& file, std::uint64_t length) {
  folding_ = false;
  if (size_ == 0) return;  // nothing of the journal's in this save
  foldStart_ = size_;
  foldFile_ = file;
  folding_ = true;
  const journal::Fold fold{file.filename().string(), fileSize(file).value_or(0), length};
  // Without its fold record (a full disk) the save still empties the journal when it goes
  // through: only a death in between could then write its readings twice, where keeping them
  // would write them twice for certain.
  if (writeAll(journal::foldRecord(fold))) syncNow();  // on disk before the day's file changes
}

void JournalFile::saved(bool written) {
  if (!folding_) return;
  folding_ = false;
  if (written && syncFile(foldFile_)) {
    if (::ftruncate(fd_, 0) == 0) size_ = 0;
    dirty_ = false;  // nothing left to make durable
    return;
  }
  // The save did not go through: its fold record goes, the readings stay.
  if (::ftruncate(fd_, static_cast<off_t>(foldStart_)) == 0) size_ = foldStart_;
}

void JournalFile::discard() {
  if (size_ == 0) return;
  if (::ftruncate(fd_, 0) == 0) size_ = 0;
}

void JournalFile::sync() {
  if (dirty_) syncNow();
}

std::chrono::steady_clock::duration JournalFile::sinceLastSync() const {
  return std::chrono::steady_clock::now() - lastSync_;
}

void JournalFile::markDirty() {
  if (dirty_) return;
  dirty_ = true;
  if (tellUnsynced_) tellUnsynced_();
}

void JournalFile::syncNow() {
  dirty_ = false;
  lastSync_ = std::chrono::steady_clock::now();
  ++syncs_;
  ::fdatasync(fd_);
}

}  // namespace inc::platform
