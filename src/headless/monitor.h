#pragma once
#include "cli/command_line.h"

namespace inc::headless {

// incubator monitor: live monitoring without a window. Reading lines go to stdout; alarms,
// no-data warnings and port errors to stderr with a time stamp. SIGINT/SIGTERM run the closing
// save and end with status 0.
int runMonitor(const cli::CommandLine& cl, int& argc, char** argv);

}  // namespace inc::headless
