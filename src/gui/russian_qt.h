#pragma once
// Qt's own texts in Russian: the standard buttons of the message boxes ("Да", "Нет", "Отмена",
// "ОК"), the file, colour and font dialogs, the context menus of the edits. The translations come
// from the system's Qt translations folder (Debian: qt6-translations-l10n), or from a folder
// "translations" beside the executable where the program is installed on its own; the few words
// that catalogue lacks come from the program itself, asked first.
class QCoreApplication;

namespace inc::gui {

// Installs the translations into the application; call before the first window is made.
// False when Qt's translation file was not found (Qt then speaks English but for the program's
// own few words).
bool installRussianQtTexts(QCoreApplication& app);

}  // namespace inc::gui
