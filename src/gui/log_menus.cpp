#include "gui/log_menus.h"

#include <QFileInfo>

namespace inc::gui {
namespace {

std::filesystem::path toPath(const QString& file) {
  const QByteArray utf8 = file.toUtf8();
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

void openLogFile(QtDialogs& dialogs, Station& station) {
  const QString file = dialogs.chooseOpenFile();
  if (file.isEmpty()) return;
  station.NLoad1Click(toPath(file));
}

bool saveLogAs(QtDialogs& dialogs, Station& station) {
  QString file = dialogs.chooseSaveFile(QString::fromStdString(station.saveDialogFileName()));
  if (file.isEmpty()) return false;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
  return station.NSave1Click(toPath(file));
}

}  // namespace inc::gui
