#include "simulator/pty.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace inc::simulator {

#ifndef _WIN32
namespace {
void makeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B4800);
  cfsetospeed(&tio, B4800);
  tcsetattr(fd, TCSANOW, &tio);
}
}  // namespace

bool openRawPty(PtyPair& pty, std::string& error) {
  char name[256] = {};
  if (openpty(&pty.master, &pty.slave, name, nullptr, nullptr) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  makeRaw(pty.slave);
  makeRaw(pty.master);
  // A controller's line does not wait for a listener: with nobody reading, frames are lost.
  fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  pty.portPath = name;
  return true;
}

void closePty(PtyPair& pty) {
  if (pty.master >= 0) close(pty.master);
  if (pty.slave >= 0) close(pty.slave);
  pty.master = pty.slave = -1;
}

int openSerialForWriting(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open port '" + path + "': " + std::strerror(errno);
    return -1;
  }
  makeRaw(fd);
  return fd;
}
#else
bool openRawPty(PtyPair&, std::string& error) {
  error = "pseudo-terminals are not available on this system";
  return false;
}
void closePty(PtyPair&) {}
int openSerialForWriting(const std::string&, std::string& error) {
  error = "writing to a serial port is not available on this system";
  return -1;
}
#endif

}  // namespace inc::simulator
