#pragma once
// Pseudo-terminal pairs for the simulated controller (POSIX only).
#include <string>

namespace inc::simulator {

struct PtyPair {
  int master = -1;       // the controller's side: frames are written here
  int slave = -1;        // kept open so that the pair lives while nobody has the port open
  std::string portPath;  // the port side, as the program opens it (/dev/pts/N)
};

// Creates a raw (no echo, no line editing) pair; false with `error` set on failure.
bool openRawPty(PtyPair& pty, std::string& error);
void closePty(PtyPair& pty);

// Opens a serial device for writing, raw 4800 8N1.
int openSerialForWriting(const std::string& path, std::string& error);

}  // namespace inc::simulator
