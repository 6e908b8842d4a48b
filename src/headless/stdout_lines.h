#pragma once
// Reading lines on stdout for whoever reads them, without ever holding up the program: a reader
// that stops draining a pipe gets lines dropped (and counted), a reader that goes away ends the
// lines, not the program (SIGPIPE must be ignored by the caller).
#include <cstdint>
#include <string_view>

namespace inc::headless {

class StdoutLines {
 public:
  explicit StdoutLines(int fd = 1) : fd_(fd) {}

  // Writes the line and a LF, or drops it when the reader cannot take it now.
  void write(std::string_view line);

  // Lines dropped since the last call (and the count restarts).
  std::uint64_t takeDropped();
  // The reader went away (the pipe was closed): nothing more is written.
  bool closed() const { return closed_; }

 private:
  int fd_;
  bool closed_ = false;
  std::uint64_t dropped_ = 0;
};

}  // namespace inc::headless
