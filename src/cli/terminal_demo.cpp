// The demo without a screen: the simulated controller on a pseudo-terminal, its port read with
// plain POSIX calls, every reading line printed as it is decoded.
#include <atomic>
#include <ctime>
#include <iostream>
#include <thread>

#include "cli/commands.h"
#include "cli/station_setup.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"
#include "simulator/line_controller.h"
#include "simulator/pty.h"

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#endif

namespace inc::cli {
namespace {

class LinePrinter final : public StationObserver {
 public:
  explicit LinePrinter(std::ostream& out) : out_(out) {}
  void readingTaken(const TakenReading& reading) override { out_ << reading.line << std::endl; }

 private:
  std::ostream& out_;
};

}  // namespace

int runTerminalDemo(const CommandLine& cl, std::ostream& out, std::ostream& err) {
#ifndef _WIN32
  simulator::PtyPair pty;
  if (const Status opened = simulator::openRawPty(pty); !opened) return failWith(err, opened.error());
  const std::atomic<bool>& stop = simulator::stopRequested();
  err << "incubator: no display found; the demo prints its readings here (Ctrl+C ends it).\n"
      << "Simulated controller on " << pty.portPath << "\n";

  VectorReadingLog log;
  SystemClock clock;
  LinePrinter printer(out);
  Station station({.log = &log, .clock = &clock, .observer = &printer}, NumberFormat(cl.global.decimal));
  if (!loadStationSettings(cl.global, station, err)) return 2;

  // The controller writes its side of the pair on a thread of its own; this one reads the port.
  simulator::LineController controller(pty.master,
                                       {static_cast<std::uint64_t>(std::time(nullptr)), 0.0, 1000});
  std::thread line([&] { controller.run(-1, stop); });
  std::uint8_t buf[512];
  while (!stop) {
    pollfd pfd{pty.slave, POLLIN, 0};
    if (poll(&pfd, 1, 100) > 0) {
      const ssize_t n = ::read(pty.slave, buf, sizeof buf);
      if (n > 0) station.receive(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
    }
  }
  line.join();
  simulator::closePty(pty);
  return 0;
#else
  (void)cl;
  (void)out;
  err << "incubator: no display for the demo\n";
  return 2;
#endif
}

}  // namespace inc::cli
