#pragma once
// What the program's file dialogs add to Qt's own: they never read a file to show it, and their
// columns speak Russian at a width that fits.
//
// Qt's dialog guesses each file's type, and its icon, from the file's first bytes. A name typed
// under /proc (/proc/kmsg) or a named pipe makes that read wait for data that may never come, on
// the program's only thread: the window freezes and not even SIGTERM is served. Here types and
// icons come from the names alone. Sizes and dates follow the system's locale in Qt (English
// "KiB", "Dec" under C.UTF-8, IEC units that Russian lacks); here they are written in Russian
// whatever the locale.
#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>

class QDateTime;
class QModelIndex;

namespace inc::gui {

// Icons and type names from a file's name, never from its contents.
class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// "512 байт", "1,5 КБ", "12 МБ": a file's size as the dialog's size column shows it.
QString russianFileSize(qint64 bytes);
// "16.12.2026 02:21": a file's time as the dialog's date column shows it.
QString russianFileTime(const QDateTime& time);

// The text the dialog's detail view shows at `index` of Qt's file model: the size and the date
// as above, anything else as the model has it.
QString fileColumnText(const QModelIndex& index);

// Makes `dialog` one of the program's: Qt's own dialog (not a desktop's, which would read the
// files), types from names, Russian sizes and dates, columns as wide as their texts.
void prepareFileDialog(QFileDialog& dialog);

}  // namespace inc::gui
