#pragma once
#include "cli/command_line.h"

namespace inc::gui {

// Runs the window until it closes; returns the exit status.
int runGui(const cli::CommandLine& cl, int& argc, char** argv);

}  // namespace inc::gui
