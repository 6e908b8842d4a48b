/*
 * Asks for a path and passes it to the Station; a cancelled dialog gives an empty name and ends
 * the command, and a saved "a" becomes "a.txt".
 */
#include "gui/log_menus.h"

#include <QFileInfo>

#include "gui/qt_text.h"

namespace inc::gui {
void openLogFile(QtDialogs& dialogs, Station& station) {
  const QString file = dialogs.chooseOpenFile();
  if (file.isEmpty()) return;
  station.openLog(pathFromQt(file));
}

bool saveLogAs(QtDialogs& dialogs, Station& station) {
  QString file = dialogs.chooseSaveFile(qs(station.saveDialogFileName()));
  if (file.isEmpty()) return false;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
  return station.saveLogAs(pathFromQt(file));
}

}  // namespace inc::gui
