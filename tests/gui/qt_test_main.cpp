// main() of the Qt tests: offscreen unless a platform is chosen, one QApplication that lives
// for the whole run, and a configuration home of the run's own, so that nothing a test does
// (the autostart entry above all) reaches the configuration of the user who runs the tests.
// Qt speaks Russian, as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "gui/russian_qt.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  QApplication app(argc, argv);
  inc::gui::installRussianQtTexts(app);  // as the program does
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
