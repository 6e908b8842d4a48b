#include "gui/russian_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <array>

namespace inc::gui {
namespace {

// What Qt's Russian catalogue leaves in English (or in Latin letters) in the dialogs the program
// shows. Asked before Qt's catalogue; anything not here goes on to it.
class MissingRussianTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    for (const Text& t : kTexts)
      if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.english) == 0)
        return QString::fromUtf8(t.russian);
    return {};
  }

 private:
  struct Text {
    const char* context;
    const char* english;
    const char* russian;
  };
  // clang-format off
  static constexpr std::array<Text, 8> kTexts = {{
      {"QPlatformTheme", "OK", "ОК"},  // Qt's catalogue keeps the Latin letters
      {"QAbstractFileIconProvider", "Folder", "Папка"},
      {"QAbstractFileIconProvider", "File Folder", "Папка"},
      {"QAbstractFileIconProvider", "Drive", "Диск"},
      {"QAbstractFileIconProvider", "File", "Файл"},
      {"QAbstractFileIconProvider", "Shortcut", "Ссылка"},
      {"QAbstractFileIconProvider", "Alias", "Ссылка"},
      {"QAbstractFileIconProvider", "Unknown", "Неизвестно"},
  }};
  // clang-format on
};

}  // namespace

bool installRussianQtTexts(QCoreApplication& app) {
  // The dialogs also take the Russian conventions (week starting Monday, number grouping).
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
  bool found = false;
  for (const QString& folder : folders) {
    // The translator lives as long as the application that uses it.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
      QCoreApplication::installTranslator(translator);
      found = true;
      break;
    }
    delete translator;
  }
  // Installed last, so asked first.
  QCoreApplication::installTranslator(new MissingRussianTexts(&app));
  return found;
}

}  // namespace inc::gui
