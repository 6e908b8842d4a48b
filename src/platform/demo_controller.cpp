#include "platform/demo_controller.h"

#include <chrono>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace inc::platform {

DemoController::DemoController(int intervalMs, QObject* parent)
    : QObject(parent),
      sim_({static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count()),
            0.0, intervalMs}) {
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, &DemoController::sendNext);
}

DemoController::~DemoController() { cli::closePty(pty_); }

bool DemoController::start(QString* error) {
  std::string err;
  if (!cli::openRawPty(pty_, err)) {
    if (error) *error = QString::fromStdString(err);
    return false;
  }
  timer_.start();
  return true;
}

void DemoController::sendNext() {
  // The controller sends its parameters when the operator leaves its menu; the demo does so
  // once, a moment after start.
  if (!paramsSent_) {
    paramsSent_ = true;
    send(sim_.parameterPacket());
  }
  send(sim_.nextTelemetry());
}

void DemoController::send(const std::vector<std::uint8_t>& frame) {
#ifndef _WIN32
  if (pty_.master >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(pty_.master, frame.data(), frame.size());
  }
#else
  (void)frame;
#endif
}

}  // namespace inc::platform
