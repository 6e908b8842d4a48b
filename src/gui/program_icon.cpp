#include "gui/program_icon.h"

#include <QApplication>
#include <QDirIterator>

namespace inc::gui {

QIcon programIcon() {
  // The build renders each size from the one drawing into :/icon/<N>x<N>/apps/.
  QIcon icon;
  QDirIterator it(QStringLiteral(":/icon"), {QStringLiteral("*.png")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) icon.addFile(it.next());
  return icon;
}

void setProgramIdentity() {
  QApplication::setApplicationName(QStringLiteral("incubator"));
  // No application display name: Qt would append it to every dialog's caption ("О программе —
  // Инкубатор"), and each window has its caption of its own.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
  QApplication::setWindowIcon(programIcon());
}

}  // namespace inc::gui
