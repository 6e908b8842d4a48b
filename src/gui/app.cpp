#include "gui/app.h"

#include <QApplication>
#include <QMessageBox>

#include "core/autostart/autostart_entry.h"
#include "core/config/data_dir.h"
#include "core/config/ini_file.h"
#include "gui/main_window.h"
#include "gui/program_icon.h"
#include "gui/russian_qt.h"
#include "platform/demo_controller.h"
#include "platform/signal_watcher.h"

#include <csignal>

namespace inc::gui {

bool displayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

int runGui(const CommandLine& cl, int& argc, char** argv) {
  QApplication app(argc, argv);
  installRussianQtTexts(app);
  setProgramIdentity();

  MainWindowSetup setup;
  setup.format = NumberFormat(cl.global.decimal);
  setup.dataDir = chooseDataDirectory(cl.global.dataDir, currentExecutablePath(argc > 0 ? argv[0] : nullptr));
  setup.autostartOptions = autostartOptions(
      setup.dataDir, cl.global.decimalGiven ? std::optional(cl.global.decimal) : std::nullopt);
  setup.mqtt = cl.global.mqtt;
  setup.http = cl.global.http;
  MainWindow window(setup);
  std::unique_ptr<platform::DemoController> demo;
  if (cl.demo) {
    demo = std::make_unique<platform::DemoController>();
    QString error;
    if (demo->start(&error)) {
      window.useDemoPort(demo->portPath());
    } else {
      QMessageBox::warning(&window, kProgramTitle, error);
    }
  }
  // The program ends with its closing sequence, not when its last window disappears: a window
  // hidden in the tray is still open, and a box shown meanwhile may be the only window.
  app.setQuitOnLastWindowClosed(false);
  QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  // Logout, shutdown or a service stop end the program as a confirmed close does, without the
  // question nobody is there to answer.
  platform::SignalWatcher stopSignals(platform::stopSignals());
  QObject::connect(&stopSignals, &platform::SignalWatcher::received, &window,
                   [&window] { window.closeWithoutQuestion(); });
  if (!window.startsHidden()) window.show();
  const int status = QApplication::exec();
  return status != 0 ? status : window.exitStatus();
}

}  // namespace inc::gui
