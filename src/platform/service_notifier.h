#pragma once
// Talking to systemd as a Type=notify service, by its documented protocol (a datagram on the
// socket $NOTIFY_SOCKET names; no libsystemd needed): readiness once the monitor runs, a
// watchdog ping from the event loop at half the interval $WATCHDOG_USEC asks for, and stopping at
// the end. Only the event loop sends the pings, so a loop that hangs stops them and systemd
// restarts the program. Without $NOTIFY_SOCKET nothing is sent.
#include <QObject>
#include <QTimer>
#include <string>

namespace inc::platform {

class ServiceNotifier final : public QObject {
  Q_OBJECT
 public:
  explicit ServiceNotifier(QObject* parent = nullptr);
  ~ServiceNotifier() override;

  // READY=1, and the watchdog's pings from now on when one is asked for.
  void ready();
  // STOPPING=1.
  void stopping();
  bool active() const { return fd_ >= 0; }
  // The ping interval in use, in ms (0: no watchdog).
  int watchdogIntervalMs() const { return pingMs_; }

 private:
  void send(const std::string& message);

  int fd_ = -1;
  std::string address_;  // the socket's path; a leading '\0' for an abstract one
  int pingMs_ = 0;
  QTimer ping_{this};
};

}  // namespace inc::platform
