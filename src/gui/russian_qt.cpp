#include "gui/russian_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace inc::gui {

bool installRussianQtTexts(QCoreApplication& app) {
  // The dialogs also take the Russian conventions (week starting Monday, number grouping).
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  for (const QString& folder : folders) {
    // The translator lives as long as the application that uses it.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
    delete translator;
  }
  return false;
}

}  // namespace inc::gui
