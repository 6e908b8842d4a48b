#include "core/log/rescue_file.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "core/log/log_files.h"
#include "core/text/cp1251.h"

namespace inc {
namespace fs = std::filesystem;

std::optional<fs::path> rescueDirectory(const EnvironmentLookup& env) {
#ifdef _WIN32
  if (auto local = env("LOCALAPPDATA"); local && !local->empty())
    return pathFromUtf8(*local) / "incubator" / "rescue";
  return std::nullopt;
#else
  if (auto xdg = env("XDG_STATE_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / "incubator" / "rescue";
  if (auto home = env("HOME"); home && !home->empty())
    return fs::path(*home) / ".local" / "state" / "incubator" / "rescue";
  return std::nullopt;
#endif
}

namespace {

std::string rescueFileName(const LocalDateTime& t) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d%02d.txt", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return name;
}

// A new file in `dir`: the time's name, or with "-2", "-3" ... when a file of that second exists.
Result<fs::path> writeNewFile(const fs::path& dir, const LocalDateTime& now, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string base = rescueFileName(now);
  for (int n = 1; n < 100; ++n) {
    fs::path file = dir / base;
    if (n > 1) file.replace_filename(base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".txt");
    if (fs::exists(file, ec)) continue;
    const Status written = writeFileBytes(file, bytes, false);
    if (written) return file;
    fs::remove(file, ec);  // a part of the readings is no rescue
    return Failure{written.error()};
  }
  return Failure{"no free rescue file name in " + pathText(dir)};
}

}  // namespace

Result<fs::path> writeRescueFile(std::string_view readings, const LocalDateTime& now,
                                 const EnvironmentLookup& env) {
  const std::string bytes = utf8ToCp1251(readings);
  if (auto dir = rescueDirectory(env)) {
    if (auto file = writeNewFile(*dir, now, bytes)) return file;
  }
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return Failure{"no temporary directory: " + ec.message()};
  return writeNewFile(temp / "incubator-rescue", now, bytes);
}

}  // namespace inc
