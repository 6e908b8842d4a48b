// The program's file dialogs, as the window manager places them: over the main window they
// belong to, not at the screen's top left corner.
#include <gtest/gtest.h>

#include <QApplication>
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
        return same >= 10;
      },
      20000);
}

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
      {"sound_file", [&] { dialogs.chooseSoundFile(QStringLiteral("alarm.wav")); }},
      {"save_as", [&] { dialogs.chooseSaveFile(QStringLiteral("log.txt")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (d == nullptr) return;
      seen = true;
      EXPECT_TRUE(settled(d));
      const QPoint offset = d->frameGeometry().center() - main.frameGeometry().center();
      EXPECT_LE(offset.manhattanLength(), 60) << "dialog at " << d->frameGeometry().x() << ","
                                              << d->frameGeometry().y() << ", main window at " << main.x() << ","
                                              << main.y();
      if (!qEnvironmentVariableIsEmpty("DESKTOP_SHOTS"))
        screenPixels().save(qEnvironmentVariable("DESKTOP_SHOTS") + "/dialog-" + c.name + ".png");
      d->reject();
    });
    c.open();
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace inc::desktop
