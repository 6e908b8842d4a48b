#include "simulator/pty.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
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

// The bytes the port side holds for its reader; -1 when it cannot be asked. Bytes written to
// the controller's side reach that queue a moment later, through the kernel's buffers: a poll
// of the port side moves them in before the queue is counted.
int waitingForTheReader(int slave) {
  pollfd p{slave, POLLIN, 0};
  const int ready = poll(&p, 1, 0);
  int queued = 0;
  if (ready < 0 || ioctl(slave, FIONREAD, &queued) != 0) return -1;
  if (queued == 0 && ready > 0 && (p.revents & POLLIN) != 0) queued = 1;
  return queued;
}
}  // namespace

Status openRawPty(PtyPair& pty) {
  char name[256] = {};
  if (openpty(&pty.master, &pty.slave, name, nullptr, nullptr) != 0)
    return Failure{std::string("cannot create a pseudo-terminal: ") + std::strerror(errno)};
  makeRaw(pty.slave);
  makeRaw(pty.master);
  // A controller's line does not wait for a listener: with nobody reading, frames are lost.
  fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  pty.portPath = name;
  return {};
}

void closePty(PtyPair& pty) {
  if (pty.master >= 0) close(pty.master);
  if (pty.slave >= 0) close(pty.slave);
  pty.master = pty.slave = -1;
}

bool drainPty(const PtyPair& pty, std::chrono::milliseconds patience, const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kLook = std::chrono::milliseconds(5);
  int waiting = waitingForTheReader(pty.slave);
  auto lastProgress = Clock::now();
  while (waiting > 0 && !stop) {
    std::this_thread::sleep_for(kLook);
    const int now = waitingForTheReader(pty.slave);
    if (now < 0) return false;
    if (now < waiting) lastProgress = Clock::now();
    else if (Clock::now() - lastProgress > patience) return false;
    waiting = now;
  }
  return waiting == 0;
}

Result<int> openSerialForWriting(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return Failure{"cannot open port '" + path + "': " + std::strerror(errno)};
  makeRaw(fd);
  return fd;
}
#else
Status openRawPty(PtyPair&) { return Failure{"pseudo-terminals are not available on this system"}; }
void closePty(PtyPair&) {}
bool drainPty(const PtyPair&, std::chrono::milliseconds, const std::atomic<bool>&) { return true; }
Result<int> openSerialForWriting(const std::string&) {
  return Failure{"writing to a serial port is not available on this system"};
}
#endif

}  // namespace inc::simulator
