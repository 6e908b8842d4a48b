// main() of the desktop tests: a real X display with a window manager (run_desktop_tests.sh
// starts Xvfb and openbox), one QApplication for the run, a configuration home of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "gui/russian_qt.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "the desktop tests need an X display with a window manager: run_desktop_tests.sh\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  QApplication app(argc, argv);
  inc::gui::installRussianQtTexts(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
