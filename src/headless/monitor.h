#pragma once
#include "core/config/command_line.h"

namespace inc::headless {

// incubator monitor: live monitoring without a window. Reading lines go to stdout (never
// holding the program up); alarms, no-data warnings and port errors to stderr with a time
// stamp. SIGINT, SIGTERM and SIGHUP run the closing save and end with status 0, or 1 when
// readings had to go to a rescue file; SIGUSR1 resets the alarms.
int runMonitor(const CommandLine& cl, int& argc, char** argv);

}  // namespace inc::headless
