/*
 * Wraps the few operations that differ between Windows and POSIX, choosing the implementation at
 * compile time.
 */
#include "core/system.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <string>
#include <system_error>

namespace inc {

bool flushToDisk(std::FILE* f) {
  // Stdio's buffer must be emptied first, since the system call below only sees bytes already
  // handed over.
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return ::fsync(fileno(f)) == 0;
#endif
}

std::tm localCalendar(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

std::tm utcCalendar(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  return tm;
}

std::optional<std::filesystem::path> runningExecutable() {
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  // A result equal to the buffer size means the path was cut, so it counts as failure.
  if (n > 0 && n < buf.size()) return std::filesystem::path(buf.substr(0, n));
#else
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
#endif
  return std::nullopt;
}

}  // namespace inc
