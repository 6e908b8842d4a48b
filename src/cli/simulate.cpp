// incubator simulate: a controller on a pseudo-terminal, a serial port or into a capture file.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/output_file.h"
#include "core/sim/controller_sim.h"
#include "simulator/line_controller.h"
#include "simulator/pty.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace inc::cli {
namespace {

// How long the frames sent may wait for a reader that takes none of them, before the simulator
// ends all the same.
constexpr std::chrono::milliseconds kDrainPatience{3000};

struct SimulateOptions {
  enum class Target { None, Pty, Port, Output } target = Target::None;
  std::string path;
  int intervalMs = 1000;
  long long count = -1;  // -1: until stopped (a capture file defaults to 3600 frames)
  unsigned long long seed = 1;
  double faults = 0;
};

// A number from 0 to 1 as strtod reads it, the whole text and nothing else; nothing for any
// other text, for a value out of the double's range and for NaN.
std::optional<double> parseFraction(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE || end != begin + text.size()) return std::nullopt;
  // Written so that NaN, which fails every comparison, is refused as well.
  if (!(value >= 0 && value <= 1)) return std::nullopt;
  return value;
}

Result<SimulateOptions> parseSimulate(const CommandLine& cl) {
  using Target = SimulateOptions::Target;
  SimulateOptions o;
  const auto target = [&](const char* name, Target t) {
    return OptionRule{name, t != Target::Pty, [&o, t](const std::string& path) -> Status {
                        if (o.target != Target::None)
                          return Failure{"simulate: choose one of --pty, --port and --output"};
                        o.target = t;
                        o.path = path;
                        return {};
                      }};
  };
  const auto number = [](const char* name, long long least, auto set) {
    return OptionRule{name, true, [name, least, set](const std::string& v) -> Status {
                        const auto n = wholeNumberValue(name, v, least);
                        if (!n) return Failure{n.error()};
                        set(*n);
                        return {};
                      }};
  };
  const OptionTable table{
      "simulate",
      {target("--pty", Target::Pty),
       target("--port", Target::Port),
       target("--output", Target::Output),
       number("--interval", 1, [&o](long long n) { o.intervalMs = static_cast<int>(n); }),
       number("--count", 0, [&o](long long n) { o.count = n; }),
       number("--seed", 0, [&o](long long n) { o.seed = static_cast<unsigned long long>(n); }),
       {"--faults", true,
        [&o](const std::string& v) -> Status {
          const auto fraction = parseFraction(v);
          if (!fraction) return Failure{"--faults takes a fraction from 0 to 1, not '" + v + "'"};
          o.faults = *fraction;
          return {};
        }}},
      nullptr};
  if (Status read = readOptions(cl.args, table); !read) return Failure{read.error()};
  if (o.target == Target::None)
    return Failure{"simulate: choose one of --pty, --port NAME and --output FILE"};
  return o;
}

int writeCapture(const SimulateOptions& o, std::ostream& err) {
  OutputFile file;
  if (const Status opened = file.open(o.path); !opened) {
    err << "incubator: cannot write capture file '" << o.path << "': " << opened.error() << "\n";
    return 2;
  }
  auto put = [&file](const std::vector<std::uint8_t>& bytes) {
    return file.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  };
  ControllerSimulator sim({o.seed, o.faults, o.intervalMs});
  bool writing = put(sim.parameterPacket());
  const long long count = o.count < 0 ? 3600 : o.count;
  for (long long i = 0; i < count && writing; ++i) writing = put(sim.nextTelemetry());
  if (const Status written = file.commit(); !written) {
    err << "incubator: error while writing capture file '" << o.path << "': " << written.error() << "\n";
    return 2;
  }
  return 0;
}

#ifndef _WIN32
// The controller on a line until its count is sent or a signal stops it.
int streamFrames(const SimulateOptions& o, int fd) {
  std::signal(SIGPIPE, SIG_IGN);
  simulator::LineController controller(fd, {o.seed, o.faults, o.intervalMs});
  controller.run(o.count, simulator::stopRequested());
  return 0;
}
#endif

}  // namespace

int runSimulate(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const auto parsed = parseSimulate(cl);
  if (!parsed) return failWith(err, parsed.error());
  const SimulateOptions& o = *parsed;
  if (o.target == SimulateOptions::Target::Output) return writeCapture(o, err);
#ifndef _WIN32
  if (o.target == SimulateOptions::Target::Pty) {
    simulator::PtyPair pty;
    if (const Status opened = simulator::openRawPty(pty); !opened) return failWith(err, opened.error());
    out << pty.portPath << std::endl;
    const int rc = streamFrames(o, pty.master);
    // The last frames may still wait for the reader: closing now would throw them away.
    if (o.count >= 0) simulator::drainPty(pty, kDrainPatience, simulator::stopRequested());
    simulator::closePty(pty);
    return rc;
  }
  const Result<int> fd = simulator::openSerialForWriting(o.path);
  if (!fd) return failWith(err, fd.error());
  const int rc = streamFrames(o, *fd);
  close(*fd);
  return rc;
#else
  (void)out;
  err << "incubator: only --output works on this system\n";
  return 2;
#endif
}

}  // namespace inc::cli
