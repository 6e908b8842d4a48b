#pragma once
// Pseudo-terminal pairs for the simulated controller (POSIX only).
#include <atomic>
#include <chrono>
#include <string>

#include "core/result.h"

namespace inc::simulator {

struct PtyPair {
  int master = -1;       // the controller's side: frames are written here
  int slave = -1;        // kept open so that the pair lives while nobody has the port open
  std::string portPath;  // the port side, as the program opens it (/dev/pts/N)
};

// Creates a raw (no echo, no line editing) pair in `pty`.
Status openRawPty(PtyPair& pty);
void closePty(PtyPair& pty);

// Waits until the port side has taken every byte written to the controller's side, so that
// closing the pair loses none: closing hangs the port side up, and the kernel drops what its
// reader has not read yet. Gives up (false) when the bytes waiting have not grown fewer for
// `patience` (nobody reads the port, or the reader stopped) or when `stop` is set.
bool drainPty(const PtyPair& pty, std::chrono::milliseconds patience, const std::atomic<bool>& stop);

// Opens a serial device for writing, raw 4800 8N1: its file descriptor.
Result<int> openSerialForWriting(const std::string& path);

}  // namespace inc::simulator
