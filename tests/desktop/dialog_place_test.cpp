// The program's file dialogs, as the window manager places them: over the main window they
// belong to, not at the screen's top left corner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "desktop.h"
#include "gui/qt_dialogs.h"

namespace inc::desktop {
namespace {

// Shown and framed by the window manager, and no longer moving.
bool settled(QWidget* w) {
  QRect last;
  int same = 0;
  return waitFor(
      [&] {
        const QRect now = w->frameGeometry();
        same = (now == last && w->windowHandle() != nullptr && w->windowHandle()->isExposed() &&
                now.size() != w->geometry().size())
                   ? same + 1
                   : 0;
        last = now;
        return same >= 25;
      },
      20000);
}

// The sound chooser opens from the modal settings dialog, Save As from the close question
// (a message box that is gone by then): both over the main window they belong to.
TEST(Desktop, FileDialogsOpenOverTheMainWindow) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("Инкубатор"));
  main.setGeometry(700, 250, 584, 650);
  main.show();
  ASSERT_TRUE(settled(&main));
  gui::QtDialogs dialogs(&main);
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"sound_file",
       [&] {
         QDialog settings(&main);  // «Настройки», modal, its own size and place
         settings.resize(420, 300);
         QTimer::singleShot(0, &settings, [&] {
           dialogs.chooseSoundFile(QStringLiteral("alarm.wav"));
           settings.reject();
         });
         settings.exec();
       }},
      {"save_as", [&] { dialogs.chooseSaveFile(QStringLiteral("log.txt")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (d == nullptr || seen) return;
      seen = true;
      poll.stop();
      EXPECT_TRUE(settled(d));
      const QPoint offset = d->frameGeometry().center() - main.frameGeometry().center();
      const QRect dialogFrame = d->frameGeometry();
      const QRect mainFrame = main.frameGeometry();
      EXPECT_LE(offset.manhattanLength(), 40)
          << "dialog " << dialogFrame.width() << "x" << dialogFrame.height() << " at " << dialogFrame.x() << ","
          << dialogFrame.y() << ", main window " << mainFrame.width() << "x" << mainFrame.height() << " at "
          << mainFrame.x() << "," << mainFrame.y();
      if (!qEnvironmentVariableIsEmpty("DESKTOP_SHOTS"))
        screenPixels().save(qEnvironmentVariable("DESKTOP_SHOTS") + "/dialog-" + c.name + ".png");
      d->reject();
    });
    poll.start(50);
    c.open();
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace inc::desktop
