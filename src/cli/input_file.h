#pragma once
// An input file read in blocks: a regular file, a device, a FIFO or a pipe (/dev/stdin).
#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>

#include "core/result.h"

namespace inc::cli {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens without waiting for a FIFO's writer; when a FIFO stays silent, says on `err` that it
  // waits for one, then waits. Fails with the operator's words when it cannot open.
  Status open(const std::string& path, std::ostream& err);
  // How many bytes one read gives (a pipe gives what its writer has written so far); 0 at the
  // end.
  Result<std::size_t> read(std::span<char> buffer);
  // Back to where the first read began; false for a pipe, a FIFO or a device, which cannot go
  // back.
  bool rewind();
  bool canRewind() const { return start_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
  long long start_ = -1;  // the offset of the first read in a regular file; -1 otherwise
};

}  // namespace inc::cli

#include "core/log/log_reader.h"

namespace inc::cli {

// Hands the lines of a log file, decoded exactly as Open decodes them, one by one to `each`
// (which may stop the reading by returning false). Only the line being read is held, whatever
// the file's length; a file that begins with the UTF-8 byte order mark is read twice to judge
// its encoding first (a pipe's bytes are kept in a temporary file for the second reading). Fails
// when the file cannot be read or holds a line longer than any log's.
Status forEachLogLine(const std::string& path, std::ostream& err, const LogLineSplitter::Each& each);

}  // namespace inc::cli
