#include "platform/service_notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace inc::platform {
namespace {

// $WATCHDOG_USEC, when it is meant for this process ($WATCHDOG_PID unset or ours).
long long watchdogMicroseconds() {
  const char* usec = std::getenv("WATCHDOG_USEC");
  if (usec == nullptr) return 0;
  if (const char* pid = std::getenv("WATCHDOG_PID"); pid && std::atoll(pid) != static_cast<long long>(::getpid()))
    return 0;
  const long long value = std::atoll(usec);
  return value > 0 ? value : 0;
}

}  // namespace

ServiceNotifier::ServiceNotifier(QObject* parent) : QObject(parent) {
  const char* socketName = std::getenv("NOTIFY_SOCKET");
  if (socketName == nullptr || (socketName[0] != '/' && socketName[0] != '@')) return;
  address_ = socketName;
  if (address_[0] == '@') address_[0] = '\0';  // an abstract socket
  if (address_.size() >= sizeof(sockaddr_un::sun_path)) return;
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Half the interval: a ping late by a busy moment still comes in time.
  const long long usec = watchdogMicroseconds();
  if (usec > 0) pingMs_ = static_cast<int>(std::max<long long>(1, usec / 2000));
  connect(&ping_, &QTimer::timeout, this, [this] { send("WATCHDOG=1"); });
}

ServiceNotifier::~ServiceNotifier() {
  if (fd_ >= 0) ::close(fd_);
}

void ServiceNotifier::ready() {
  send("READY=1\nMAINPID=" + std::to_string(::getpid()));
  if (pingMs_ > 0) {
    send("WATCHDOG=1");
    ping_.start(pingMs_);
  }
}

void ServiceNotifier::stopping() {
  ping_.stop();
  send("STOPPING=1");
}

void ServiceNotifier::send(const std::string& message) {
  if (fd_ < 0) return;
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::memcpy(to.sun_path, address_.data(), address_.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address_.size());
  // Nobody listening (systemd restarting) is no reason to stop monitoring.
  [[maybe_unused]] const ssize_t n =
      ::sendto(fd_, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), length);
}

}  // namespace inc::platform
