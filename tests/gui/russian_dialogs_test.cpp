// Qt's own texts in the program's dialogs are Russian, the file dialogs show each filter by its
// name alone, and the log's font dialog has Apply.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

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
