#include "gui/app.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include "core/autostart/autostart_entry.h"
#include "core/config/data_dir.h"
#include "core/config/ini_file.h"
#include "gui/main_window.h"
#include "gui/program_icon.h"
#include "gui/qt_text.h"
#include "gui/russian_qt.h"
#include "platform/data_dir_lock.h"
#include "platform/demo_controller.h"
#include "platform/signal_watcher.h"

#include <csignal>
#include <filesystem>

namespace inc::gui {

bool displayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

namespace {

// Another program keeps its readings in this directory: two would mix them in one daily file.
QString lockRefusal(const DataDirectory& dir, const platform::DataDirLock& lock) {
  return QStringLiteral(
             "Папка настроек и журналов %1 уже используется другой запущенной программой "
             "(процесс %2).\n\nДве программы в одной папке смешали бы показания в одном журнале. "
             "Закройте другую программу или запустите эту с другой папкой (--data-dir).")
      .arg(qPathText(dir.path), QString::fromStdString(platform::describeHolder(lock.holder())));
}

// The lock could not be taken at all (a read-only folder, a directory or a read-only file in
// its place): running without it could let a second program write the same daily files.
QString lockFailure(const DataDirectory& dir, const platform::DataDirLock& lock) {
  return QStringLiteral(
             "Папку настроек и журналов %1 не удаётся заблокировать: %2\n\nБез блокировки вторая "
             "программа могла бы писать в те же журналы. Исправьте права на папку или запустите "
             "программу с другой папкой (--data-dir).")
      .arg(qPathText(dir.path), QString::fromStdString(lock.failure()));
}

// Told on stderr too (a program started by a service manager or a script has nobody at the
// screen); a stop signal closes the box.
int refuseDataDirectory(const QString& text) {
  qWarning().noquote() << text;
  QMessageBox box(QMessageBox::Critical, kProgramTitle, text, QMessageBox::Ok);
  platform::SignalWatcher stopSignals(platform::stopSignals());
  QObject::connect(&stopSignals, &platform::SignalWatcher::received, &box, &QMessageBox::reject);
  box.exec();
  return 2;
}

}  // namespace

void openLogFileAtStart(MainWindow& window, const std::string& file) {
  // Once the window is up to carry the messages (a desktop's "Open with" comes here).
  QTimer::singleShot(0, &window,
                     [&window, path = std::filesystem::path(file)] { window.station().openLog(path); });
}

int runGui(const CommandLine& cl, int& argc, char** argv) {
  // Before anything is read or shown: a stop signal from here on runs the closing sequence,
  // however early it comes (it waits until the window can take it).
  platform::catchSignals(platform::stopSignals());
#ifdef SIGUSR1
  std::signal(SIGUSR1, SIG_DFL);  // the monitor's alarm reset; the window has its own button
#endif
  QApplication app(argc, argv);
  installRussianQtTexts(app);
  setProgramIdentity();

  MainWindowSetup setup;
  setup.format = NumberFormat(cl.global.decimal);
  setup.dataDir = chooseDataDirectory(cl.global.dataDir, currentExecutablePath(argc > 0 ? argv[0] : nullptr));
  const platform::DataDirLock lock = platform::DataDirLock::take(setup.dataDir.path, "incubator");
  if (lock.refused()) return refuseDataDirectory(lockRefusal(setup.dataDir, lock));
  if (!lock.held()) return refuseDataDirectory(lockFailure(setup.dataDir, lock));
  setup.autostartOptions = autostartOptions(
      setup.dataDir, cl.global.decimalGiven ? std::optional(cl.global.decimal) : std::nullopt);
  setup.mqtt = cl.global.mqtt;
  setup.http = cl.global.http;
  MainWindow window(setup);
  std::unique_ptr<platform::DemoController> demo;
  if (cl.demo) {
    demo = std::make_unique<platform::DemoController>();
    if (const Status started = demo->start()) {
      window.useDemoPort(demo->portPath());
    } else {
      QMessageBox::warning(&window, kProgramTitle, QString::fromStdString(started.error()));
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
  if (cl.logFile) openLogFileAtStart(window, *cl.logFile);
  const int status = QApplication::exec();
  return status != 0 ? status : window.exitStatus();
}

}  // namespace inc::gui
