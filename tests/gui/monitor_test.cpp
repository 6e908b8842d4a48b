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
