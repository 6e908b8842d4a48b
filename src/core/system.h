#pragma once
// The core's only calls into the operating system (and its only system headers): what the
// standard library cannot do portably.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

namespace inc {

// Flushes the stream and asks the system to put the file's bytes on the disk (fsync).
bool flushToDisk(std::FILE* f);

// The calendar fields of an instant in local time and in UTC (the thread-safe calls).
std::tm localCalendar(std::time_t t);
std::tm utcCalendar(std::time_t t);

// The running program's own file, as the system knows it; nullopt where it cannot tell.
std::optional<std::filesystem::path> runningExecutable();

}  // namespace inc
