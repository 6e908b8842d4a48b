#pragma once
#include <string>

#include "core/config/command_line.h"

namespace inc::gui {

class MainWindow;

// Whether a window can be shown at all (a screen, or a Qt platform chosen by hand).
bool displayAvailable();

// LOGFILE of the command line: loaded as «Файл» → «Открыть» loads the file chosen there, with
// the same messages for a file that cannot be read, as soon as the message loop runs.
void openLogFileAtStart(MainWindow& window, const std::string& file);

// Runs the window until it closes; returns the exit status.
int runGui(const CommandLine& cl, int& argc, char** argv);

}  // namespace inc::gui
