// The start of a run, the window's and the monitor's: the configuration file read once, and what
// the start tells in the order it has always told it (the monitor's stderr lines, the window's
// status bar, where only the last news stays in view).
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <unistd.h>

#include "event_wait.h"
#include "gui/widgets.h"
#include "main_window_rig.h"
#include "simulator_process.h"

namespace inc::gui::test {
namespace {

namespace fs = std::filesystem;
using inc::test::Simulator;

// Everything the start tells, each in its place: a value of the file that cannot be used, the
// port, the dashboard that cannot listen, the journal that cannot be kept, the port that is not
// there.
const char kIni[] =
    "[LogFile]\r\nTime=-5\r\n[ComPort1]\r\nOpenStart=1\r\nPort=/dev/incubator-no-such-port\r\n"
    "[Http]\r\nListen=8O80\r\n";
const char kToldTime[] = "[LogFile] Time = «-5»: вне пределов 0…35791, используется 10";
const char kToldDashboard[] =
    "Панель наблюдения не запущена (Http Listen): «8O80» — не адрес вида [АДРЕС:]ПОРТ (порт от 0 до 65535)";
const char kToldJournal[] = "Журнал восстановления не ведётся: ";
const char kToldPort[] = "Не могу открыть порт: /dev/incubator-no-such-port — ";

// The data directory of that start: its configuration file, a folder where the journal would be.
void prepareTroubledStart(const fs::path& dir, const std::string& ini) {
  std::ofstream(dir / "incubator.ini", std::ios::binary) << ini;
  fs::create_directory(dir / "incubator.journal");
}

// The monitor tells on stderr, in this order: the file's values it could not use, what it
// monitors, the dashboard, the journal, then the port (its failure first as the window's
// balloon has it, then with the reason).
TEST(StartupTold, TheMonitorTellsItsStartInItsOrder) {
  QTemporaryDir tmp;
  prepareTroubledStart(toPath(tmp.path()), kIni);
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE), {"--data-dir", tmp.path(), "monitor"});
  QString err;
  const bool told = waitFor([&] {
    err += QString::fromUtf8(monitor.readAllStandardError());
    return err.contains(QString::fromUtf8(kToldPort));
  });
  ::kill(static_cast<pid_t>(monitor.processId()), SIGINT);
  EXPECT_TRUE(monitor.waitForFinished(30000));
  ASSERT_TRUE(told) << err.toStdString();

  const QStringList expected{
      QString::fromUtf8(kToldTime),
      QStringLiteral("monitoring /dev/incubator-no-such-port, data in ") + tmp.path(),
      QString::fromUtf8(kToldDashboard),
      QString::fromUtf8(kToldJournal),
      QStringLiteral("Внимание! Не могу открыть порт: /dev/incubator-no-such-port"),
      QString::fromUtf8(kToldPort),
  };
  const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), expected.size()) << err.toStdString();
  for (qsizetype i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(lines[i].contains(expected[i])) << "line " << i << ": " << lines[i].toStdString();
}

struct WindowNewsCase {
  const char* name;
  std::string ini;
  const char* lastNews;  // what the status bar shows once the window is up
};
void PrintTo(const WindowNewsCase& c, std::ostream* os) { *os << c.name; }

class StartupWindowNews : public ::testing::TestWithParam<WindowNewsCase> {};

// The window opens its port with its settings, before the dashboard and the journal are told:
// the status bar keeps the journal's news, or, when the file had values it could not use, those
// (told last of all, with their marker). The port's failure stays in its balloon.
TEST_P(StartupWindowNews, TheStatusBarKeepsTheLastNews) {
  WindowRig rig;
  prepareTroubledStart(rig.dataDir(), GetParam().ini);
  rig.start();
  auto* status = rig.find<QLabel>("StatusBar1");
  EXPECT_TRUE(status->text().contains(QString::fromUtf8(GetParam().lastNews))) << status->text().toStdString();
  EXPECT_TRUE(status->toolTip().contains(QString::fromUtf8(kToldDashboard))) << status->toolTip().toStdString();
  auto* notice = rig.window->findChild<NoticeBar*>();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().contains(QStringLiteral("Не могу открыть порт: /dev/incubator-no-such-port")))
      << notice->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupWindowNews,
    ::testing::Values(
        WindowNewsCase{"GoodValues",
                       "[ComPort1]\r\nOpenStart=1\r\nPort=/dev/incubator-no-such-port\r\n[Http]\r\nListen=8O80\r\n",
                       kToldJournal},
        WindowNewsCase{"ABadValue", kIni, kToldTime}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inc::gui::test
