#pragma once
// `incubator monitor` as a process of its own, its stdout and stderr collected as they come:
// what the monitor's tests and the dashboard's tests from outside start and watch.
#include <QByteArray>
#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text/cp1251.h"
#include "event_wait.h"

namespace inc::test {

struct MonitorProcess {
  QProcess process;
  QByteArray out, err;

  // Options of the whole program (`--http ADDR`) go before the command.
  void start(const QString& dataDir, const QString& port, const QStringList& globalOptions = {}) {
    process.start(QStringLiteral(INCUBATOR_EXE), QStringList{"--decimal", ",", "--data-dir", dataDir} +
                                                     globalOptions + QStringList{"monitor", "--port", port});
  }
  void collect() {
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
  }
  bool waitForLines(int n, int ms = 30000) {
    return waitFor([&] { return collect(), out.count('\n') >= n; }, ms);
  }
  bool waitForErr(const QString& text, int ms = 30000) {
    return waitFor([&] { return collect(), QString::fromUtf8(err).contains(text); }, ms);
  }
  bool waitForErr(const char* text, int ms = 30000) { return waitForErr(QString::fromUtf8(text), ms); }
  void signal(int number) { ::kill(static_cast<pid_t>(process.processId()), number); }
  bool finish(int ms = 30000) {
    const bool done = process.waitForFinished(ms);
    collect();
    return done;
  }
  // SIGTERM once the monitor runs (a reading printed): the closing save, exit status 0.
  bool stop() {
    waitForLines(1);
    // A monitor that has already ended has no id: kill(0) would signal the test's whole group.
    const auto pid = static_cast<pid_t>(process.processId());
    if (pid <= 0) return false;
    ::kill(pid, SIGTERM);
    return finish(10000) && process.exitCode() == 0;
  }
  // The port of the dashboard's address the monitor told at start (0: none told).
  int dashboardPort() {
    const QRegularExpression told(QStringLiteral("Панель наблюдения: http://127\\.0\\.0\\.1:(\\d+)/"));
    int port = 0;
    waitFor(
        [&] {
          collect();
          const auto m = told.match(QString::fromUtf8(err));
          if (m.hasMatch()) port = m.captured(1).toInt();
          return port > 0;
        },
        10000);
    return port;
  }
  // The reading lines printed, framed as the daily file frames them.
  std::string framedOut() const {
    std::string text;
    std::istringstream lines(out.toStdString());
    for (std::string line; std::getline(lines, line);) text += "\r\n" + inc::utf8ToCp1251(line);
    return text;
  }
};

inline std::string fileBytes(const QString& path) {
  std::ifstream f(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Today's daily file of the data directory, as it is on disk.
inline std::string todaysFile(const QString& dataDir) {
  return fileBytes(dataDir + "/log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt");
}

}  // namespace inc::test
