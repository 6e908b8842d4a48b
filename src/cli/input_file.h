#pragma once
// An input file read in blocks: a regular file, a device, a FIFO or a pipe (/dev/stdin).
#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>

namespace inc::cli {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens without waiting for a FIFO's writer; when a FIFO stays silent, says on `err` that it
  // waits for one, then waits. False with the error (the operator's words) when it cannot open.
  bool open(const std::string& path, std::ostream& err, std::string& error);
  // What one read gives (a pipe gives what its writer has written so far); 0 at the end, -1
  // with the error when reading fails.
  long long read(std::span<char> buffer, std::string& error);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace inc::cli

#include <optional>

#include "core/log/log_files.h"

namespace inc::cli {

// A log file as Open decodes it, read in blocks: at most the lines the program can hold, each
// up to a length no reading line comes near. What was left out is told on `err` as a warning,
// with what the command does (`usedFor`: "analyzed", "exported"). nullopt with the error when
// the file cannot be read.
std::optional<LogFileLines> readLogInput(const std::string& path, const char* usedFor, std::ostream& err,
                                         std::string& error);

}  // namespace inc::cli
