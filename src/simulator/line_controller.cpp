#include "simulator/line_controller.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace inc::simulator {
namespace {

std::atomic<bool> gStop{false};
extern "C" void onStopSignal(int) { gStop = true; }

}  // namespace

void LineController::send(const std::vector<std::uint8_t>& bytes) {
#ifndef _WIN32
  std::size_t off = 0;
  while (fd_ >= 0 && off < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + off, bytes.size() - off);
    if (n <= 0) return;  // nobody reads the line (or it is gone): the rest is lost
    off += static_cast<std::size_t>(n);
  }
#else
  (void)bytes;
#endif
}

void LineController::run(long long count, const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  sendParameters();
  auto next = Clock::now();
  for (long long i = 0; (count < 0 || i < count) && !stop; ++i) {
    next += std::chrono::milliseconds(intervalMs_);
    // Short sleeps, so that a stop request ends the wait within 50 ms.
    while (!stop && Clock::now() < next)
      std::this_thread::sleep_for(
          std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(50)));
    if (!stop) sendTelemetry();
  }
}

const std::atomic<bool>& stopRequested() {
  static const bool installed = [] {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    return true;
  }();
  (void)installed;
  return gStop;
}

}  // namespace inc::simulator
