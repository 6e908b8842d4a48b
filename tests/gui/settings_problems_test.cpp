// Unusable values in incubator.ini from outside: the monitor tells each once on stderr, the
// window in its status bar; both go on with the values used, and neither leaves a broken file.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/config/settings.h"
#include "event_wait.h"
#include "main_window_rig.h"

namespace inc::gui::test {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

const std::string kBadIni =
    "[LogFile]\r\nTime=-5\r\n[ComPort1]\r\nBaudRate=baud\r\n[Alarm]\r\nT1_HI=39,0\r\n";
const QString kToldTime = QStringLiteral("[LogFile] Time = «-5»: вне пределов 0…35791, используется 10");
const QString kToldBaud =
    QStringLiteral("[ComPort1] BaudRate = «baud»: нет среди допустимых значений, используется 9600");

// Starts a monitor on a port that is not there, waits until its stderr holds `told` and the
// port's failure (the monitor is running by then), then ends it with SIGINT; its stderr.
QString monitorTells(const QString& dataDir, const QString& told) {
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE),
                {"--data-dir", dataDir, "monitor", "--port", "/dev/incubator-no-such-port"});
  QByteArray err;
  const bool said = waitFor(
      [&] {
        err += monitor.readAllStandardError();
        return QString::fromUtf8(err).contains(told) &&
               err.contains("Не могу открыть порт: /dev/incubator-no-such-port");
      },
      10000);
  EXPECT_TRUE(said) << err.toStdString();
  ::kill(static_cast<pid_t>(monitor.processId()), SIGINT);
  EXPECT_TRUE(monitor.waitForFinished(10000));
  EXPECT_EQ(monitor.exitCode(), 0);
  err += monitor.readAllStandardError();
  return QString::fromUtf8(err);
}

TEST(SettingsProblemsMonitor, EachBadValueIsToldOnceWithATimeStamp) {
  QTemporaryDir dir;
  const fs::path ini = toPath(dir.path()) / kConfigFileName;
  std::ofstream(ini, std::ios::binary) << kBadIni;
  const QString err = monitorTells(dir.path(), kToldBaud);
  for (const QString& told : {kToldTime, kToldBaud}) {
    EXPECT_EQ(err.count(told), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(
        QRegularExpression(QStringLiteral(R"((^|\n)\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )") +
                           QRegularExpression::escape(QStringLiteral("incubator.ini: ") + told))))
        << err.toStdString();
  }
  EXPECT_EQ(bytesOf(ini), kBadIni);  // the monitor never writes the file
}

TEST(SettingsProblemsMonitor, AnIniThatIsADirectoryIsToldAndTheMonitorRuns) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("incubator.ini")));
  const QString err = monitorTells(dir.path(), QStringLiteral("не читается (это папка, а не файл)"));
  EXPECT_TRUE(err.contains(dir.path())) << err.toStdString();
}

// The window goes on with the values used, tells them in its status bar, and writes back at
// close only what it used for the keys it writes then.
TEST(SettingsProblemsWindow, BadValuesAreToldAndTheUsedOnesWrittenAtClose) {
  WindowRig rig;
  rig.writeIni(kBadIni);
  MainWindow& w = rig.start();
  EXPECT_EQ(w.station().options().SaveIntervalMinutes, 10);
  EXPECT_EQ(w.station().bands().T1High, 390);
  const QString status = rig.find<QLabel>("StatusBar1")->text();
  EXPECT_TRUE(status.contains(kToldTime)) << status.toStdString();
  EXPECT_TRUE(status.contains(kToldBaud)) << status.toStdString();
  EXPECT_TRUE(rig.find<QLabel>("StatusBar1")->toolTip().contains(kToldTime));
  EXPECT_TRUE(w.close());
  const LoadedSettings after = loadSettingsChecked(rig.ini());
  ASSERT_EQ(after.problems.size(), 1u);  // Time is the dialog's to write
  EXPECT_EQ(after.problems[0].key, "Time");
  EXPECT_EQ(after.settings.Alarm.T1_HI, 390);
  EXPECT_EQ(after.settings.ComPort1.port.bitsPerSecond(), 9600);
}

// The controller's news replaces the status bar's text within seconds: a marker beside it stays
// until the operator has opened the whole list, then goes.
TEST(SettingsProblemsWindow, AMarkerKeepsThemUntilTheOperatorHasReadThem) {
  WindowRig rig;
  rig.writeIni(kBadIni);
  MainWindow& w = rig.start();
  w.show();
  w.station().graph().tellLogLine(3);  // news of its own in the status bar: «Строка 4»
  ASSERT_EQ(rig.find<QLabel>("StatusBar1")->text(), QStringLiteral("Строка 4"));
  auto* marker = rig.find<QToolButton>("SettingsProblems");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->isVisible());
  EXPECT_TRUE(marker->text().contains(QStringLiteral("Настройки")));
  EXPECT_TRUE(w.statusBar()->geometry().contains(marker->mapTo(&w, marker->rect().bottomRight())))
      << "whole, inside the status bar";
  EXPECT_TRUE(rig.dialogs.messages.empty());

  marker->click();
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  const QString list = QString::fromStdString(rig.dialogs.messages[0]);
  EXPECT_TRUE(list.contains(kToldTime)) << list.toStdString();
  EXPECT_TRUE(list.contains(kToldBaud)) << list.toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.findChild<QToolButton*>("SettingsProblems"), nullptr) << "read: gone";
}

TEST(SettingsProblemsWindow, NoMarkerForAGoodFile) {
  WindowRig rig;
  rig.writeIni("[Alarm]\r\nT1_HI=390\r\n");
  MainWindow& w = rig.start();
  EXPECT_EQ(w.findChild<QToolButton*>("SettingsProblems"), nullptr);
}

TEST(SettingsProblemsWindow, ABinaryFileIsKeptAsideAndANewOneWritten) {
  WindowRig rig;
  const std::string junk(
      "\x7F"
      "ELF\x02\x01\x01\0\0\0[Form]\r\nTop=1\r\n",
      25);
  rig.writeIni(junk);
  MainWindow& w = rig.start();
  EXPECT_TRUE(
      rig.find<QLabel>("StatusBar1")->text().contains(QStringLiteral("не файл INI (двоичные данные)")));
  EXPECT_EQ(w.station().options().SaveIntervalMinutes, 10);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(bytesOf(binaryIniBackupPath(rig.ini())), junk);
  const LoadedSettings after = loadSettingsChecked(rig.ini());
  EXPECT_TRUE(after.problems.empty());
  EXPECT_EQ(after.settings.Form.Top, w.y());
}

TEST(SettingsProblemsWindow, AnIniThatIsADirectoryNeitherStopsTheStartNorIsWrittenInto) {
  WindowRig rig;
  fs::create_directory(rig.ini());
  MainWindow& w = rig.start();
  EXPECT_TRUE(rig.find<QLabel>("StatusBar1")->text().contains(QStringLiteral("это папка, а не файл")));
  EXPECT_TRUE(w.close());
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_EQ(rig.dialogs.messages[0], "Unable to write to " + rig.ini().string());
  EXPECT_TRUE(fs::is_empty(rig.ini()));
}

}  // namespace
}  // namespace inc::gui::test
