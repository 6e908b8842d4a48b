#pragma once
// The subcommands that need no display. Each returns the process exit status.
#include <iosfwd>

#include "core/config/command_line.h"

namespace inc::cli {

int runReplay(const CommandLine& cl, std::ostream& out, std::ostream& err);
int runSimulate(const CommandLine& cl, std::ostream& out, std::ostream& err);
// --demo where there is no screen: reading lines printed to the terminal.
int runTerminalDemo(const CommandLine& cl, std::ostream& out, std::ostream& err);
int runAnalyze(const CommandLine& cl, std::ostream& out, std::ostream& err);
int runExport(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace inc::cli
