/*
 * Saves readings to a new file in the first folder that accepts them. writeRescueFile() converts
 * the text once, then walks the list from rescueDirectories(); for each folder writeNewFile()
 * looks for an unused name and writes the bytes. A failure moves on to the next folder, and its
 * reason is kept for the message given when none is left. Outside Windows the folder's owner is
 * checked before anything is written into it.
 */
#include "core/log/rescue_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/log/log_files.h"
#include "core/text/cp1251.h"
#include "core/text/system_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace inc {
namespace fs = std::filesystem;

std::vector<fs::path> rescueDirectories(const EnvironmentLookup& env, const std::optional<fs::path>& dataDir) {
  std::vector<fs::path> places;
#ifdef _WIN32
  if (auto local = env("LOCALAPPDATA"); local && !local->empty())
    places.push_back(pathFromUtf8(*local) / "incubator" / "rescue");
  if (dataDir) places.push_back(*dataDir / "rescue");
#else
  // A relative path is passed over, since it would depend on the current directory.
  if (auto xdg = env("XDG_STATE_HOME"); xdg && fs::path(*xdg).is_absolute())
    places.push_back(fs::path(*xdg) / "incubator" / "rescue");
  if (auto home = env("HOME"); home && fs::path(*home).is_absolute()) {
    fs::path state = fs::path(*home) / ".local" / "state" / "incubator" / "rescue";
    // When XDG_STATE_HOME already names ~/.local/state, both give the same folder, which need not
    // be tried twice.
    if (places.empty() || places.back() != state) places.push_back(std::move(state));
  }
  if (dataDir) places.push_back(*dataDir / "rescue");
  if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute())
    places.push_back(fs::path(*runtime) / "incubator" / "rescue");
#endif
  return places;
}

namespace {

std::string rescueFileName(const LocalDateTime& t, int n) {
  char name[40];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string s = name;
  // The first name has no number: 2024-12-14-101530.txt, then 2024-12-14-101530-2.txt.
  if (n > 1) s += "-" + std::to_string(n);
  return s + ".txt";
}

#ifndef _WIN32
// The folder, made the user's alone when this makes it; one that is a link, or someone else's,
// is no place for the user's readings.
Status ownFolder(const fs::path& dir) {
  std::error_code ec;
  // The error is not looked at here: if the parents are missing, the mkdir below fails and reports
  // it.
  fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Failure{fileErrorText("Не удаётся создать папку", dir, errno)};
  struct stat st {};
  // lstat looks at the name itself, so a link to a folder is not taken for a folder.
  if (::lstat(dir.c_str(), &st) != 0) return Failure{fileErrorText("Не удаётся создать папку", dir, errno)};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return Failure{fileErrorText("Не удаётся создать папку", dir, ENOTDIR)};
  return {};
}

// A new file, never one that exists and never through a link. EEXIST says: try the next name.
int writeNew(const fs::path& file, std::string_view bytes) {
  // O_EXCL makes the test for an existing name and the creation one step, so no other process can
  // slip a file in between.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  // write() may take only part of the bytes; the loop goes on with the remainder and repeats a
  // call that a signal interrupted.
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, and retrying it could loop forever, so it counts as
      // an I/O error.
      error = n < 0 ? errno : EIO;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // A full or failing disk may show up only at fsync or close, so both must succeed before the
  // file counts as written. The first error is the one returned.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(file.c_str());  // a part of the readings is no rescue
  return error;
}
#endif

// A new file in `dir`: the time's name, or with "-2", "-3" ... when a file of that second exists.
Result<fs::path> writeNewFile(const fs::path& dir, const LocalDateTime& now, std::string_view bytes) {
#ifndef _WIN32
  if (Status own = ownFolder(dir); !own) return Failure{own.error()};
  for (int n = 1; n < 100; ++n) {
    const fs::path file = dir / rescueFileName(now, n);
    const int error = writeNew(file, bytes);
    if (error == 0) return file;
    // Only a taken name is worth another try; any other error gives up this folder.
    if (error != EEXIST) return Failure{fileErrorText("Ошибка записи в файл", file, error)};
  }
#else
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (int n = 1; n < 100; ++n) {
    const fs::path file = dir / rescueFileName(now, n);
    if (fs::exists(file, ec)) continue;
    const Status written = writeFileBytes(file, bytes, false);
    if (written) return file;
    // Removes what a failed write may have left; passing ec keeps a failed removal from throwing.
    fs::remove(file, ec);
    return Failure{written.error()};
  }
#endif
  return Failure{"no free rescue file name in " + pathText(dir)};
}

}  // namespace

Result<fs::path> writeRescueFile(std::string_view readings, const LocalDateTime& now, const EnvironmentLookup& env,
                                 const std::optional<fs::path>& dataDir) {
  const std::string bytes = utf8ToCp1251(readings);
  std::string reasons;
  for (const fs::path& dir : rescueDirectories(env, dataDir)) {
    auto file = writeNewFile(dir, now, bytes);
    if (file) return file;
    // Reasons are joined in the order the folders were tried.
    if (!reasons.empty()) reasons += "; ";
    reasons += file.error();
  }
  return Failure{reasons.empty() ? std::string("no place for a rescue file (XDG_STATE_HOME, HOME, XDG_RUNTIME_DIR unset)")
                                 : reasons};
}

}  // namespace inc
