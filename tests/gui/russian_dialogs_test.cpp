// Qt's own texts in the program's dialogs are Russian, the file dialogs show each filter by its
// name alone, never read a file to show it and fit their columns to Russian texts, and the log's
// font dialog has Apply.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/file_dialogs.h"
#include "gui/qt_dialogs.h"
#include "main_window_rig.h"

namespace inc::gui {
namespace {

using test::whileModal;

QStringList buttonTexts(const QWidget* dialog) {
  QStringList t;
  for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->text().isEmpty()) t << QString(b->text()).remove(QLatin1Char('&'));
  t.sort();
  return t;
}

TEST(RussianQt, MessageBoxButtonsReadYesNoCancelInRussian) {
  QtDialogs dialogs;
  whileModal<QMessageBox>(
      [&] { dialogs.askYesNoCancel("Сохранить статистику?", "Завершение работы"); },
      [](QMessageBox* box) {
        EXPECT_EQ(buttonTexts(box),
                  (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
        box->reject();
      });
  whileModal<QMessageBox>(
      [&] { dialogs.askYesNo("Такой файл есть. Продолжить?", "Инкубатор"); },
      [](QMessageBox* box) {
        EXPECT_EQ(buttonTexts(box), (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
        box->reject();
      });
}

TEST(RussianQt, MessageBoxOkIsCyrillic) {
  QtDialogs dialogs;
  whileModal<QMessageBox>([&] { dialogs.showMessage("Файл не найден"); },
                          [](QMessageBox* box) {
                            EXPECT_EQ(buttonTexts(box), QStringList{QStringLiteral("ОК")});
                            box->accept();
                          });
}

struct FileDialogCase {
  const char* name;
  std::function<void(QtDialogs&)> open;
  const char* filter;  // as the operator sees it in the list of file types
  const char* acceptButton;
};

TEST(RussianQt, FileDialogsShowTheFilterNameAloneAndRussianButtons) {
  const FileDialogCase cases[] = {
      {"SaveDialog1", [](QtDialogs& d) { d.chooseSaveFile(QStringLiteral("2026-12-15.txt")); }, "*.txt",
       "Сохранить"},
      {"OpenDialog1", [](QtDialogs& d) { d.chooseOpenFile(); }, "txt", "Открыть"},
      {"sound file", [](QtDialogs& d) { d.chooseSoundFile(QString()); }, "wav", "Открыть"},
  };
  for (const auto& c : cases) {
    QtDialogs dialogs;
    whileModal<QFileDialog>([&] { c.open(dialogs); },
                            [&](QFileDialog* d) {
                              auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                              ASSERT_NE(types, nullptr) << c.name;
                              EXPECT_EQ(types->currentText(), QString::fromUtf8(c.filter)) << c.name;
                              EXPECT_EQ(types->count(), 1) << c.name;
                              auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                              ASSERT_NE(buttons, nullptr) << c.name;
                              const QStringList texts = buttonTexts(buttons);
                              EXPECT_TRUE(texts.contains(QString::fromUtf8(c.acceptButton)))
                                  << c.name << ": " << texts.join(',').toStdString();
                              EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << c.name;
                              d->reject();
                            });
  }
}

bool hasLatinLetter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
}

TEST(FileDialogTexts, SizesAndTimesInRussianWhateverTheLocale) {
  struct Case {
    qint64 bytes;
    const char* shown;
  };
  const Case cases[] = {{0, "0 байт"},         {1023, "1 023 байт"},    {1024, "1,0 КБ"},
                        {1536, "1,5 КБ"},      {150 * 1024, "150 КБ"},  {5 * 1024 * 1024, "5,0 МБ"},
                        {3LL << 30, "3,0 ГБ"}, {2048LL << 30, "2,0 ТБ"}};
  for (const Case& c : cases)
    EXPECT_EQ(russianFileSize(c.bytes).replace(QChar(0xA0), QLatin1Char(' ')), QString::fromUtf8(c.shown))
        << c.bytes;
  EXPECT_EQ(russianFileTime(QDateTime(QDate(2026, 12, 16), QTime(2, 21))),
            QStringLiteral("16.12.2026 02:21"));
}

// A folder of the kinds the dialog shows: a folder, a log, a file with no name extension.
struct FileDialogFolder {
  QTemporaryDir dir;
  FileDialogFolder() {
    QDir(dir.path()).mkdir(QStringLiteral("Архив"));
    writeFile(QStringLiteral("2026-12-15.txt"), 1536);
    writeFile(QStringLiteral("notes"), 100);
  }
  void writeFile(const QString& name, int bytes) const {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  }
  QString path() const { return dir.path(); }
};

// The save dialog in its detail view on `folder`, once the model has the folder's entries with
// their types; `inspect` runs on it then.
void withDetailView(const QString& folder, int entries,
                    const std::function<void(QFileDialog*, QFileSystemModel*, QTreeView*)>& inspect) {
  QtDialogs dialogs;
  whileModal<QFileDialog>([&] { dialogs.chooseSaveFile(QStringLiteral("2026-12-16.txt")); },
                          [&](QFileDialog* d) {
                            d->setDirectory(folder);
                            d->setViewMode(QFileDialog::Detail);
                            auto* model = d->findChild<QFileSystemModel*>();
                            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
                            ASSERT_NE(model, nullptr);
                            ASSERT_NE(tree, nullptr);
                            // Every entry, as with a filter for all files.
                            model->setNameFilters({});
                            model->setFilter(model->filter() | QDir::System);
                            const QModelIndex root = model->index(folder);
                            const bool loaded = test::waitFor([&] {
                              if (model->rowCount(root) != entries) return false;
                              for (int r = 0; r < entries; ++r)
                                if (model->type(model->index(r, 0, root)).isEmpty()) return false;
                              return true;
                            });
                            EXPECT_TRUE(loaded) << model->rowCount(root);
                            QApplication::processEvents();  // the columns fit once the folder is in
                            if (loaded) inspect(d, model, tree);
                            d->reject();
                          });
}

TEST(FileDialogTexts, DetailViewIsRussianAndItsColumnsFitTheirTexts) {
  FileDialogFolder folder;
  withDetailView(folder.path(), 3, [&](QFileDialog*, QFileSystemModel* model, QTreeView* tree) {
    const QModelIndex root = model->index(folder.path());
    QStringList types;
    for (int column = 0; column < 4; ++column) {
      const QString header = model->headerData(column, Qt::Horizontal).toString();
      EXPECT_FALSE(hasLatinLetter(header)) << header.toStdString();
      for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, column, root);
        const QString shown = fileColumnText(index);
        if (column == 2) types << shown;
        if (column == 0) continue;  // names are the files' own
        EXPECT_FALSE(hasLatinLetter(shown)) << shown.toStdString();
        // The text and the margins of the cell fit: nothing is cut in the middle.
        QStyleOptionViewItem cell;
        cell.initFrom(tree);
        EXPECT_LE(tree->itemDelegateForIndex(index)->sizeHint(cell, index).width(), tree->columnWidth(column))
            << shown.toStdString();
      }
    }
    types.sort();
    EXPECT_TRUE(types.contains(QStringLiteral("Папка"))) << types.join(',').toStdString();
    EXPECT_TRUE(types.contains(QStringLiteral("Файл"))) << types.join(',').toStdString();  // "notes"
    QString log = fileColumnText(model->index(folder.dir.filePath(QStringLiteral("2026-12-15.txt")), 1));
    EXPECT_EQ(log.replace(QChar(0xA0), QLatin1Char(' ')), QStringLiteral("1,5 КБ"));
  });
}

// Watches a folder for files being opened, by anyone: the kernel tells.
class OpenWatch {
 public:
  explicit OpenWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS), 0);
  }
  ~OpenWatch() { ::close(fd_); }
  // The names of the files opened or read in the folder since the last call.
  QStringList openedFiles() {
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0 && !(e->mask & IN_ISDIR)) names << QFile::decodeName(e->name);
        p += sizeof(inotify_event) + e->len;
      }
    }
    names.removeDuplicates();
    return names;
  }

 private:
  int fd_;
};

// Whoever opens the named pipe for reading would wait for a writer for ever (so would a read of
// /proc/kmsg): a writer that finds a reader there tells it, and lets the reader go.
class PipeGuard {
 public:
  explicit PipeGuard(QString path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    watcher_ = std::thread([this] {
      while (!done_) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {  // only possible with a reader at the other end
          opened_ = true;
          ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~PipeGuard() {
    done_ = true;
    watcher_.join();
  }
  bool openedForReading() const { return opened_; }

 private:
  QString path_;
  std::atomic<bool> done_{false};
  std::atomic<bool> opened_{false};
  std::thread watcher_;
};

TEST(FileDialogTexts, NothingIsReadToShowAFileNorToCompleteATypedName) {
  FileDialogFolder folder;
  PipeGuard pipe(folder.dir.filePath(QStringLiteral("pipe")));
  OpenWatch watch(folder.path());
  withDetailView(folder.path(), 4, [&](QFileDialog* d, QFileSystemModel* model, QTreeView*) {
    EXPECT_EQ(model->type(model->index(folder.dir.filePath(QStringLiteral("pipe")))).toStdString(),
              "Особый файл");
    // Names typed into the name field, as the operator does: the completion looks each one up.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    for (const char* typed : {"pipe", "notes", "2026-12-15.txt"}) {
      name->clear();
      QTest::keyClicks(name, folder.dir.filePath(QString::fromLatin1(typed)));
      QApplication::processEvents();
    }
  });
  EXPECT_FALSE(pipe.openedForReading());
  EXPECT_EQ(watch.openedFiles().join(QLatin1Char(',')).toStdString(), "");
}

TEST(FontDialog1, ApplyHandsOverTheFontShownWhileTheDialogStaysOpen) {
  QtDialogs dialogs;
  std::vector<QString> applied;
  const QFont initial(QStringLiteral("DejaVu Sans"), 10);
  const auto chosen = [&] {
    std::optional<QFont> result;
    whileModal<QFontDialog>(
        [&] { result = dialogs.chooseFont(initial, [&](const QFont& f) { applied.push_back(f.family()); }); },
        [&](QFontDialog* d) {
          auto* apply = d->findChild<QPushButton*>(QStringLiteral("FontDialog1Apply"));
          ASSERT_NE(apply, nullptr);
          EXPECT_EQ(QString(apply->text()).remove(QLatin1Char('&')), QStringLiteral("Применить"));
          d->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 14));
          apply->click();
          EXPECT_TRUE(d->isVisible());  // Apply does not close the dialog
          d->reject();
        });
    return result;
  }();
  EXPECT_FALSE(chosen.has_value());  // Cancel after Apply
  EXPECT_EQ(applied, std::vector<QString>{QStringLiteral("DejaVu Serif")});

  // Without a step to apply (the analysis window's font) there is no Apply button.
  whileModal<QFontDialog>([&] { dialogs.chooseFont(initial); },
                          [](QFontDialog* d) {
                            EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("FontDialog1Apply")),
                                      nullptr);
                            d->reject();
                          });
}

}  // namespace
}  // namespace inc::gui
