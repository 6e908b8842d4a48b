// incubator: the window by default, or a subcommand that needs no display.
#include <iostream>

#include "incubator_version.h"

#include "cli/commands.h"
#include "core/config/command_line.h"

#ifdef INCUBATOR_WITH_GUI
#include "gui/app.h"
#include "headless/monitor.h"
#endif

int main(int argc, char** argv) {
  using namespace inc;
  using namespace inc::cli;
  const Result<CommandLine> parsed = parseCommandLine(argc, argv);
  if (!parsed) {
    std::cerr << "incubator: " << parsed.error() << "\n\n" << kUsage;
    return 2;
  }
  const CommandLine& cl = *parsed;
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
  if (cl.command.empty() && cl.demo && !inc::gui::displayAvailable())
    return runTerminalDemo(cl, std::cout, std::cerr);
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
