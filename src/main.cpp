// incubator: the window by default, or a subcommand that needs no display.
#include <iostream>

#include "incubator_version.h"

#include "cli/commands.h"
#include "core/config/command_line.h"

#ifdef INCUBATOR_WITH_GUI
#include "gui/app.h"
#include "headless/monitor.h"
#include "platform/signal_watcher.h"
#endif

#if defined(INCUBATOR_WITH_GUI) && defined(__linux__)
namespace {
// Earlier still than main: the executable's pre-initialisers run once the libraries are mapped,
// before any of their constructors (Qt's, PulseAudio's, ICU's), which take most of the start.
void catchAtLoad(int, char**, char**) { inc::platform::catchFirstMomentSignalsEarly(); }
__attribute__((section(".preinit_array"), used)) void (*const kCatchAtLoad)(int, char**, char**) = catchAtLoad;
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef INCUBATOR_WITH_GUI
  // First of all: a stop signal from this moment on waits until the window or the monitor can end
  // the run through its closing save. The other commands give the signals back below.
  inc::platform::catchSignals(inc::platform::firstMomentSignals());
#endif
  using namespace inc;
  using namespace inc::cli;
#ifdef INCUBATOR_WITH_GUI
  const auto releaseSignalsUnlessRunning = [](const std::string& command) {
    if (command != "monitor" && !command.empty()) platform::releaseSignals(platform::firstMomentSignals());
  };
#else
  const auto releaseSignalsUnlessRunning = [](const std::string&) {};
#endif
  const Result<CommandLine> parsed = parseCommandLine(argc, argv);
  if (!parsed) {
    std::cerr << "incubator: " << parsed.error() << "\n\n" << kUsage;
    return 2;
  }
  const CommandLine& cl = *parsed;
  releaseSignalsUnlessRunning(cl.command);
  if (cl.help) {
    std::cout << kUsage;
    return 0;
  }
  if (cl.version) {
    std::cout << "incubator " << INCUBATOR_VERSION << "\n";
    return 0;
  }
  if (cl.command == "replay") return runReplay(cl, std::cout, std::cerr);
  if (cl.command == "simulate") return runSimulate(cl, std::cout, std::cerr);
  if (cl.command == "analyze") return runAnalyze(cl, std::cout, std::cerr);
  if (cl.command == "export") return runExport(cl, std::cout, std::cerr);
#ifdef INCUBATOR_WITH_GUI
  if (cl.command == "monitor") return inc::headless::runMonitor(cl, argc, argv);
  if (cl.command.empty() && cl.demo && !inc::gui::displayAvailable()) {
    platform::releaseSignals(platform::firstMomentSignals());
    return runTerminalDemo(cl, std::cout, std::cerr);
  }
  if (cl.command.empty()) return inc::gui::runGui(cl, argc, argv);
#else
  if (cl.command.empty() && cl.demo) return runTerminalDemo(cl, std::cout, std::cerr);
  if (cl.command.empty()) {
    std::cerr << "incubator: this build has no window; use a command\n\n" << kUsage;
    return 2;
  }
#endif
  std::cerr << "incubator: unknown command '" << cl.command << "'\n\n" << kUsage;
  return 2;
}
