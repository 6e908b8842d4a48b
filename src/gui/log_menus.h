#pragma once
// The main window's menu commands around the reading log that need a file dialog first: Open
// and Save As. The file is chosen here; everything after that is the Station's.
#include "core/station/station.h"
#include "gui/qt_dialogs.h"

namespace inc::gui {

// NLoad1Click: the open dialog, then the Station loads the chosen file.
void openLogFile(QtDialogs& dialogs, Station& station);
// NSave1Click: the save dialog proposing today's "yyyy-mm-dd.txt", then the Station writes the
// log (asking before it replaces a file). True when the file was written.
bool saveLogAs(QtDialogs& dialogs, Station& station);

}  // namespace inc::gui
