// `incubator monitor` from outside: a simulated controller on a pseudo-terminal, the monitor
// reading it, SIGTERM running the closing save.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <csignal>

namespace {

template <class Pred>
bool waitFor(Pred done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

std::string readFile(const QString& path) {
  std::ifstream f(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Monitor, ReadsTheControllerAndSavesOnSigterm) {
  QTemporaryDir dir;
  QProcess sim;
  sim.start(QStringLiteral(INCUBATOR_EXE), {"simulate", "--pty", "--interval", "30"});
  ASSERT_TRUE(sim.waitForReadyRead(5000));
  const QString port = QString::fromUtf8(sim.readLine()).trimmed();

  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE),
                {"--decimal", ",", "--data-dir", dir.path(), "monitor", "--port", port});
  QByteArray out;
  ASSERT_TRUE(waitFor([&] {
    out += monitor.readAllStandardOutput();
    return out.count('\n') >= 10;
  }, 10000)) << out.toStdString();
  monitor.terminate();  // SIGTERM
  ASSERT_TRUE(monitor.waitForFinished(5000));
  sim.terminate();
  sim.waitForFinished(5000);
  out += monitor.readAllStandardOutput();
  EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(monitor.exitCode(), 0);

  // Every reading printed is in the day's file, after the leading empty line.
  const QString day = dir.filePath("log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt");
  const std::string file = readFile(day);
  ASSERT_EQ(file.rfind("\r\nT1=", 0), 0u) << file;
  std::istringstream lines(out.toStdString());
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.rfind("T1=", 0), 0u) << line;
    EXPECT_NE(file.find("\r\n" + line), std::string::npos) << line;
    ++found;
  }
  EXPECT_GE(found, 10);
}

TEST(Monitor, MissingPortIsToldWithATimeStampAndSigintEndsCleanly) {
  QTemporaryDir dir;
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE),
                {"--data-dir", dir.path(), "monitor", "--port", "/dev/incubator-no-such-port"});
  QByteArray err;
  ASSERT_TRUE(waitFor([&] {
    err += monitor.readAllStandardError();
    return err.contains("Не могу открыть порт: /dev/incubator-no-such-port");
  }, 5000)) << err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(err).contains(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )")));
  ::kill(static_cast<pid_t>(monitor.processId()), SIGINT);
  ASSERT_TRUE(monitor.waitForFinished(5000));
  EXPECT_EQ(monitor.exitCode(), 0);
}

TEST(Monitor, UnknownArgumentIsRefused) {
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE), {"monitor", "--speed", "9600"});
  ASSERT_TRUE(monitor.waitForFinished(5000));
  EXPECT_EQ(monitor.exitCode(), 2);
  EXPECT_TRUE(monitor.readAllStandardError().contains("--speed"));
}

}  // namespace

namespace {

TEST(Monitor, AlarmIsToldOnceAndSigusr1ResetsIt) {
  QTemporaryDir dir;
  // A T1 band the simulated incubator is always above.
  std::ofstream(dir.filePath("incubator.ini").toStdString(), std::ios::binary)
      << "[Alarm]\r\nT1_HI=300\r\nT1_LOW=100\r\n";
  QProcess sim;
  sim.start(QStringLiteral(INCUBATOR_EXE), {"simulate", "--pty", "--interval", "50"});
  ASSERT_TRUE(sim.waitForReadyRead(5000));
  const QString port = QString::fromUtf8(sim.readLine()).trimmed();
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE), {"--data-dir", dir.path(), "monitor", "--port", port});
  QByteArray err;
  auto told = [&](const char* text) {
    return waitFor([&] {
      err += monitor.readAllStandardError();
      return err.contains(text);
    }, 5000);
  };
  ASSERT_TRUE(told("Температура T1")) << err.toStdString();
  // The tick repeats the balloon every 700 ms; the terminal hears it once a minute.
  waitFor([] { return false; }, 1600);
  err += monitor.readAllStandardError();
  EXPECT_EQ(err.count("Температура T1"), 1) << err.toStdString();

  ::kill(static_cast<pid_t>(monitor.processId()), SIGUSR1);
  ASSERT_TRUE(told("Сброс тревоги")) << err.toStdString();
  const qsizetype afterReset = err.indexOf("Сброс тревоги");
  // The next reading above the band latches again and is told at once.
  ASSERT_TRUE(waitFor([&] {
    err += monitor.readAllStandardError();
    return err.indexOf("Температура T1", afterReset) >= 0;
  }, 5000)) << err.toStdString();

  monitor.terminate();
  ASSERT_TRUE(monitor.waitForFinished(5000));
  EXPECT_EQ(monitor.exitCode(), 0);
  sim.terminate();
  sim.waitForFinished(5000);
}

}  // namespace
