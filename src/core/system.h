#pragma once
// The core's only calls into the operating system (and its only system headers): what the
// standard library cannot do portably.
#include <cstdio>
#include <filesystem>
#include <optional>

namespace inc {

// Flushes the stream and asks the system to put the file's bytes on the disk (fsync).
bool flushToDisk(std::FILE* f);

// The running program's own file, as the system knows it; nullopt where it cannot tell.
std::optional<std::filesystem::path> runningExecutable();

}  // namespace inc
