#include "gui/file_dialogs.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>

namespace inc::gui {
namespace {

// The columns of Qt's file model.
enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3 };

const QLocale& russian() {
  static const QLocale locale(QLocale::Russian, QLocale::Russia);
  return locale;
}

QMimeType typeFromName(const QFileInfo& info) {
  // MatchExtension: the name's pattern only; any other mode opens the file and reads it.
  static const QMimeDatabase mimeTypes;
  return mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

// Owns the icon provider for the dialog's lifetime: the dialog only borrows it, and its model
// (made before this holder) is gone before the holder goes.
class IconProviderHolder final : public QObject {
 public:
  explicit IconProviderHolder(QObject* parent) : QObject(parent) {}
  NameOnlyIconProvider provider;
};

// The size and date columns in Russian: the model writes them in the system's locale.
class RussianColumns final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = fileColumnText(index);
  }
};

// Columns as wide as their widest text, never narrower than a typical one.
void fitColumns(QTreeView* tree) {
  const QFontMetrics fm(tree->font());
  const int padding = fm.horizontalAdvance(QStringLiteral("MM"));
  const std::array<std::pair<Column, QString>, 3> typical = {{
      {kSize, QStringLiteral("1 023,9 КБ")},
      {kType, QStringLiteral("Текстовый документ")},
      {kDate, russianFileTime(QDateTime(QDate(2026, 12, 28), QTime(20, 58)))},
  }};
  for (const auto& [column, text] : typical) {
    tree->resizeColumnToContents(column);
    const int least = fm.horizontalAdvance(text) + padding;
    if (tree->columnWidth(column) < least) tree->setColumnWidth(column, least);
  }
}

// A dialog too narrow for its columns grows (up to the screen's width) rather than hide the
// date behind a scroll bar.
void showEveryColumn(QTreeView* tree) {
  QWidget* dialog = tree->window();
  if (!tree->isVisible()) return;
  const int missing = tree->header()->length() - tree->viewport()->width();
  if (missing <= 0) return;
  const QRect screen = dialog->screen()->availableGeometry();
  const int width = std::min(dialog->width() + missing, screen.width());
  // It grows to both sides, staying over the middle of the window it belongs to (computed from
  // that window, not from its own place: the window manager may not have moved it yet when the
  // next directory's columns call for this again).
  const QWidget* owner = dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr;
  const int middle = owner != nullptr ? owner->geometry().center().x() : dialog->geometry().center().x();
  const int left = std::clamp(middle - width / 2, screen.left(), std::max(screen.left(), screen.right() + 1 - width));
  dialog->move(left, dialog->y());
  dialog->resize(width, dialog->height());
}

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  return QIcon::fromTheme(typeFromName(info).iconName(), icon(File));
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QStringLiteral("Диск");
  if (info.isDir()) return QStringLiteral("Папка");
  if (info.isSymLink() && !info.exists()) return QStringLiteral("Ссылка");
  if (!info.isFile()) return QStringLiteral("Особый файл");  // a pipe, a device, a socket
  const QMimeType mime = typeFromName(info);
  if (mime.isDefault() || mime.comment().isEmpty()) return QStringLiteral("Файл");
  return mime.comment();
}

QString russianFileSize(qint64 bytes) {
  if (bytes < 1024) return russian().toString(bytes) + QStringLiteral(" байт");
  static const std::array<const char*, 4> units = {"КБ", "МБ", "ГБ", "ТБ"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  for (value /= 1024; value >= 1024 && unit + 1 < units.size(); value /= 1024) ++unit;
  return russian().toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') +
         QString::fromUtf8(units[unit]);
}

QString fileColumnText(const QModelIndex& index) {
  const QString qtText = index.data(Qt::DisplayRole).toString();
  const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
  if (model == nullptr || qtText.isEmpty()) return qtText;  // a folder has no size
  if (index.column() == kSize) return russianFileSize(model->size(index));
  if (index.column() == kDate) return russianFileTime(model->lastModified(index));
  return qtText;
}

QString russianFileTime(const QDateTime& time) {
  return russian().toString(time, QStringLiteral("dd.MM.yyyy HH:mm"));
}

void prepareFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
  dialog.setIconProvider(&(new IconProviderHolder(&dialog))->provider);
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (tree == nullptr || model == nullptr) return;
  auto* columns = new RussianColumns(tree);
  tree->setItemDelegateForColumn(kSize, columns);
  tree->setItemDelegateForColumn(kDate, columns);
  fitColumns(tree);
  const auto fit = [tree] {
    fitColumns(tree);
    showEveryColumn(tree);
  };
  QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit, Qt::QueuedConnection);
  QTimer::singleShot(0, tree, fit);  // once the dialog is shown
}

}  // namespace inc::gui
