// `incubator monitor` from outside: a simulated controller on a pseudo-terminal, the monitor
// reading it, stop signals running the closing save, a port that drops out, a daily file that
// cannot be written, and stdout readers that go away or stall.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include <csignal>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "core/text/cp1251.h"
#include "event_wait.h"

namespace {

using inc::test::waitFor;

std::string readFile(const QString& path) {
  std::ifstream f(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A simulated controller on a pseudo-terminal.
struct Simulator {
  QProcess process;
  QString port;
  explicit Simulator(int intervalMs = 30) {
    process.start(QStringLiteral(INCUBATOR_EXE),
                  {"simulate", "--pty", "--interval", QString::number(intervalMs)});
    EXPECT_TRUE(process.waitForReadyRead(5000));
    port = QString::fromUtf8(process.readLine()).trimmed();
  }
  ~Simulator() {
    process.terminate();
    process.waitForFinished(5000);
  }
};

// A monitor process with its stdout and stderr collected as they come.
struct MonitorRun {
  QProcess process;
  QByteArray out, err;

  void start(const QString& dataDir, const QString& port) {
    process.start(QStringLiteral(INCUBATOR_EXE),
                  {"--decimal", ",", "--data-dir", dataDir, "monitor", "--port", port});
  }
  void collect() {
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
  }
  bool waitForLines(int n, int ms = 10000) {
    return waitFor(
        [&] {
          collect();
          return out.count('\n') >= n;
        },
        ms);
  }
  bool waitForErr(const char* text, int ms = 10000) {
    return waitFor(
        [&] {
          collect();
          return err.contains(text);
        },
        ms);
  }
  void signal(int number) { ::kill(static_cast<pid_t>(process.processId()), number); }
  bool finish(int ms = 5000) {
    const bool done = process.waitForFinished(ms);
    collect();
    return done;
  }
  // The reading lines printed, framed as the daily file frames them.
  std::string framedOut() const {
    std::string text;
    std::istringstream lines(out.toStdString());
    for (std::string line; std::getline(lines, line);) text += "\r\n" + inc::utf8ToCp1251(line);
    return text;
  }
};

std::string todaysFile(const QString& dataDir) {
  return readFile(dataDir + "/log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt");
}

struct StopCase {
  const char* name;
  int signal;
};

class MonitorStopTest : public ::testing::TestWithParam<StopCase> {};

// Every reading printed reaches the day's file, once and in order, whatever stop signal comes;
// a --data-dir that does not exist yet is created.
TEST_P(MonitorStopTest, EveryReadingReachesTheDailyFile) {
  QTemporaryDir tmp;
  const QString dataDir = tmp.filePath("new/data");
  Simulator sim;
  MonitorRun monitor;
  monitor.start(dataDir, sim.port);
  ASSERT_TRUE(monitor.waitForLines(10)) << monitor.err.toStdString();
  monitor.signal(GetParam().signal);
  ASSERT_TRUE(monitor.finish());
  EXPECT_EQ(monitor.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(monitor.process.exitCode(), 0) << monitor.err.toStdString();
  EXPECT_EQ(todaysFile(dataDir), monitor.framedOut());
}

INSTANTIATE_TEST_SUITE_P(Signals, MonitorStopTest,
                         ::testing::Values(StopCase{"Term", SIGTERM}, StopCase{"Int", SIGINT},
                                           StopCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// The adapter drops out and comes back under the same name (a udev symlink moved to the new
// device): the monitor tells it once, reopens within the 5 s rhythm and loses nothing.
TEST(Monitor, ReopensAPortThatCameBackAndLosesNothing) {
  QTemporaryDir tmp;
  const QString link = tmp.filePath("incubator-port");
  auto first = std::make_unique<Simulator>();
  ASSERT_TRUE(QFile::link(first->port, link));
  MonitorRun monitor;
  monitor.start(tmp.path(), link);
  ASSERT_TRUE(monitor.waitForLines(5)) << monitor.err.toStdString();
  first.reset();  // the controller side goes away
  ASSERT_TRUE(monitor.waitForErr("Не могу открыть порт: ")) << monitor.err.toStdString();

  Simulator second;
  const QString next = link + ".new";
  ASSERT_TRUE(QFile::link(second.port, next));
  ASSERT_EQ(::rename(next.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
  QElapsedTimer back;
  back.start();
  ASSERT_TRUE(monitor.waitForErr("снова открыт", 8000)) << monitor.err.toStdString();
  const qint64 reopenMs = back.elapsed();
  EXPECT_LE(reopenMs, 5500);
  RecordProperty("reopen_ms", static_cast<int>(reopenMs));
  const qsizetype linesBefore = monitor.out.count('\n');
  ASSERT_TRUE(monitor.waitForLines(static_cast<int>(linesBefore) + 5)) << monitor.err.toStdString();

  monitor.signal(SIGTERM);
  ASSERT_TRUE(monitor.finish());
  EXPECT_EQ(monitor.process.exitCode(), 0);
  EXPECT_EQ(monitor.err.count("Не могу открыть порт: "), 1) << monitor.err.toStdString();
  EXPECT_EQ(todaysFile(tmp.path()), monitor.framedOut());
}

// The daily file cannot be written: at the end the readings go to a rescue file, named on
// stderr, and the exit status tells the service manager.
TEST(Monitor, ReadingsTheDailyFileCannotTakeGoToARescueFile) {
  QTemporaryDir tmp;
  std::ofstream(tmp.filePath("log").toStdString()) << "a file where the log folder should be";
  Simulator sim;
  MonitorRun monitor;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_STATE_HOME", tmp.filePath("state"));
  monitor.process.setProcessEnvironment(env);
  monitor.start(tmp.path(), sim.port);
  ASSERT_TRUE(monitor.waitForLines(5)) << monitor.err.toStdString();
  monitor.signal(SIGTERM);
  ASSERT_TRUE(monitor.finish());
  EXPECT_EQ(monitor.process.exitCode(), 1);
  const QDir rescue(tmp.filePath("state/incubator/rescue"));
  const QStringList files = rescue.entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1) << monitor.err.toStdString();
  EXPECT_TRUE(monitor.err.contains(rescue.filePath(files[0]).toUtf8())) << monitor.err.toStdString();
  EXPECT_EQ(readFile(rescue.filePath(files[0])), monitor.framedOut());
}

TEST(Monitor, DataDirectoryThatIsAFileIsRefused) {
  QTemporaryDir tmp;
  std::ofstream(tmp.filePath("plain").toStdString()) << "x";
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE),
                {"--data-dir", tmp.filePath("plain"), "monitor", "--port", "/dev/null"});
  ASSERT_TRUE(monitor.waitForFinished(5000));
  EXPECT_EQ(monitor.exitCode(), 2);
  EXPECT_TRUE(monitor.readAllStandardError().contains("is a file, not a directory"));
}

// stdout as a pipe the test holds (a small one, so that a reader that does not drain it is
// felt within a few readings).
struct StdoutPipe {
  int fds[2] = {-1, -1};
  StdoutPipe() {
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);  // the monitor must hold no read end itself
    ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
  }
  ~StdoutPipe() {
    closeReadEnd();
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void closeReadEnd() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  // Gives the monitor the write end as its stdout.
  void attach(QProcess& p) {
    const int w = fds[1];
    p.setChildProcessModifier([w] { ::dup2(w, STDOUT_FILENO); });
  }
  std::string readSome() {
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
};

std::size_t readingCount(const std::string& dailyFile) {
  std::size_t n = 0;
  for (std::size_t at = dailyFile.find("\r\nT1="); at != std::string::npos;
       at = dailyFile.find("\r\nT1=", at + 1))
    ++n;
  return n;
}

// A monitor whose stdout is the test's pipe, fed by a simulator every `intervalMs`.
struct PipedMonitor {
  QTemporaryDir tmp;
  Simulator sim;
  StdoutPipe pipe;
  MonitorRun monitor;
  explicit PipedMonitor(int intervalMs) : sim(intervalMs) {
    pipe.attach(monitor.process);
    monitor.start(tmp.path(), sim.port);
    ::close(std::exchange(pipe.fds[1], -1));  // only the monitor writes
  }
};

// `monitor | head -2`: the reader goes away; receiving and saving go on, SIGTERM saves all.
TEST(Monitor, AClosedStdoutEndsTheLinesNotTheMonitor) {
  PipedMonitor run(10);
  auto& [tmp, sim, pipe, monitor] = run;
  EXPECT_FALSE(pipe.readSome().empty());
  pipe.closeReadEnd();
  ASSERT_TRUE(monitor.waitForErr("stdout closed")) << monitor.err.toStdString();
  waitFor([] { return false; }, 500);
  monitor.signal(SIGTERM);
  ASSERT_TRUE(monitor.finish());
  EXPECT_EQ(monitor.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(monitor.process.exitCode(), 0) << monitor.err.toStdString();
  EXPECT_GE(readingCount(todaysFile(tmp.path())), 20u);
}

// A reader that stops draining: lines are dropped and counted, nothing waits, SIGTERM works.
TEST(Monitor, AStalledReaderLosesLinesButNoReadings) {
  PipedMonitor run(5);
  auto& [tmp, sim, pipe, monitor] = run;
  waitFor([] { return false; }, 2500);  // ~500 readings: far more than the pipe holds
  monitor.signal(SIGTERM);
  ASSERT_TRUE(monitor.finish(3000)) << "the monitor hung on its stdout";
  EXPECT_EQ(monitor.process.exitCode(), 0) << monitor.err.toStdString();
  EXPECT_TRUE(monitor.err.contains("reading lines dropped")) << monitor.err.toStdString();
  EXPECT_GE(readingCount(todaysFile(tmp.path())), 200u);
}

TEST(Monitor, MissingPortIsToldWithATimeStampAndSigintEndsCleanly) {
  QTemporaryDir dir;
  QProcess monitor;
  monitor.start(QStringLiteral(INCUBATOR_EXE),
                {"--data-dir", dir.path(), "monitor", "--port", "/dev/incubator-no-such-port"});
  QByteArray err;
  ASSERT_TRUE(waitFor(
      [&] {
        err += monitor.readAllStandardError();
        return err.contains("Не могу открыть порт: /dev/incubator-no-such-port");
      },
      5000))
      << err.toStdString();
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
    return waitFor(
        [&] {
          err += monitor.readAllStandardError();
          return err.contains(text);
        },
        5000);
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
  ASSERT_TRUE(waitFor(
      [&] {
        err += monitor.readAllStandardError();
        return err.indexOf("Температура T1", afterReset) >= 0;
      },
      5000))
      << err.toStdString();

  monitor.terminate();
  ASSERT_TRUE(monitor.waitForFinished(5000));
  EXPECT_EQ(monitor.exitCode(), 0);
  sim.terminate();
  sim.waitForFinished(5000);
}

}  // namespace
