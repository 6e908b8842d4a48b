#include "headless/stdout_lines.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#else
#include <cstdio>
#endif

namespace inc::headless {

void StdoutLines::write(std::string_view line) {
  if (closed_) return;
#ifndef _WIN32
  // A pipe that reports room takes at least PIPE_BUF bytes at once without blocking; a line of
  // the log is far shorter. Files and terminals always report room.
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLOUT) == 0) {
    if (p.revents & (POLLERR | POLLHUP)) closed_ = true;
    else ++dropped_;
    return;
  }
  char buf[512];
  std::string long_;
  const char* data = buf;
  std::size_t size = line.size() + 1;
  if (size <= sizeof buf) {
    std::memcpy(buf, line.data(), line.size());
    buf[line.size()] = '\n';
  } else {
    long_.assign(line);
    long_ += '\n';
    data = long_.data();
  }
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      ++dropped_;
      return;
    }
    if (n <= 0) {
      closed_ = true;  // EPIPE, or a device that fails: the lines end here
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
#else
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fputc('\n', stdout) == EOF ||
      std::fflush(stdout) != 0)
    closed_ = true;
#endif
}

std::uint64_t StdoutLines::takeDropped() {
  const std::uint64_t n = dropped_;
  dropped_ = 0;
  return n;
}

}  // namespace inc::headless
