#pragma once
#include "core/config/command_line.h"

namespace inc::gui {

// Whether a window can be shown at all (a screen, or a Qt platform chosen by hand).
bool displayAvailable();

// Runs the window until it closes; returns the exit status.
int runGui(const CommandLine& cl, int& argc, char** argv);

}  // namespace inc::gui
