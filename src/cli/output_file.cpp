/*
 * Writes through a temporary file that a rename puts over the target, or straight into an existing
 * target that is not a regular file. An empty temporary_ marks the second case, where commit()
 * skips the sync and the rename. The first error stays in error_: later writes do nothing and
 * commit() reports it.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "core/text/paths.h"
#include "core/text/system_error.h"

namespace inc::cli {
namespace {

namespace fs = std::filesystem;

// umask can be read only by setting it, so the old mask goes back at once; mask 022 gives mode
// 0644.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A link to a file not there yet is followed: the file it names is written, the link stays.
// (A link to an existing file is resolved whole by fs::canonical.)
void followLinks(fs::path& p) {
  std::error_code ec;
  // The bound ends a circle of links.
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return;
    // A relative link counts from its own directory: a/link to ../b gives a/../b.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

Status OutputFile::open(const std::string& path) {
  shownPath_ = path;
  target_ = pathFromUtf8(path);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  std::error_code ec;
  if (exists && S_ISREG(st.st_mode)) {
    // Renaming onto the link itself would replace the link, not its file.
    if (auto real = fs::canonical(target_, ec); !ec) target_ = std::move(real);
  } else if (!exists) {
    followLinks(target_);
  }
  int fd;
  if (exists && !S_ISREG(st.st_mode)) {
    fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } else {
    std::string hidden = ".";
    hidden += target_.filename().string();
    hidden += ".XXXXXX";
    // The same directory means the same file system, which rename needs.
    std::string name = (target_.parent_path() / hidden).string();
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      temporary_ = name;
      // mkostemp creates the file with mode 0600.
      fchmod(fd, exists ? (st.st_mode & 07777) : newFileMode());
    }
  }
  if (fd >= 0) file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    // Saved before the cleanup calls below can change errno.
    const int error = errno;
    Failure failure{fileErrorText("Не удаётся создать файл", pathFromUtf8(shownPath_), error)};
    if (fd >= 0) ::close(fd);
    discard();
    return failure;
  }
  return {};
}

bool OutputFile::write(std::string_view bytes) {
  if (error_ == 0 && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    error_ = errno ? errno : EIO;
  return error_ == 0;
}

Status OutputFile::commit() {
  if (error_ == 0 && std::fflush(file_) != 0) error_ = errno ? errno : EIO;
  // A file system may take the bytes and find no room only when they go to the disk.
  if (error_ == 0 && !temporary_.empty() && ::fsync(fileno(file_)) != 0) error_ = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (error_ == 0 && closed != 0) error_ = errno ? errno : EIO;
  if (error_ == 0 && !temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0)
    error_ = errno;
  if (error_ != 0) {
    discard();
    return Failure{fileErrorText("Ошибка записи в файл", pathFromUtf8(shownPath_), error_)};
  }
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  temporary_.clear();
  return {};
}

}  // namespace inc::cli
