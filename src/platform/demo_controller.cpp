#include "platform/demo_controller.h"

#include <chrono>

namespace inc::platform {

DemoController::DemoController(int intervalMs, QObject* parent) : QObject(parent), intervalMs_(intervalMs) {
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, &DemoController::sendNext);
}

DemoController::~DemoController() { simulator::closePty(pty_); }

Status DemoController::start() {
  if (Status opened = simulator::openRawPty(pty_); !opened) return opened;
  const auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  controller_ = std::make_unique<simulator::LineController>(pty_.master, SimOptions{seed, 0.0, intervalMs_});
  timer_.start();
  return {};
}

// The Qt event loop paces this controller (the window has no thread to spare for it).
void DemoController::sendNext() {
  // The controller sends its parameters when the operator leaves its menu; the demo does so
  // once, a moment after start.
  if (!paramsSent_) {
    paramsSent_ = true;
    controller_->sendParameters();
  }
  controller_->sendTelemetry();
}

}  // namespace inc::platform
