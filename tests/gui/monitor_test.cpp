// `incubator monitor` from outside: a simulated controller on a pseudo-terminal, the monitor
// reading it, stop signals running the closing save, a port that drops out, a daily file that
// cannot be written, and stdout readers that go away or stall.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/text/cp1251.h"
#include "event_wait.h"
#include "monitor_process.h"
#include "simulator_process.h"

namespace {

using inc::test::Simulator;
using inc::test::waitFor;

using inc::test::todaysFile;
using MonitorRun = inc::test::MonitorProcess;
std::string readFile(const QString& path) { return inc::test::fileBytes(path); }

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
  ASSERT_TRUE(monitor.waitForErr("снова открыт")) << monitor.err.toStdString();
  const qint64 reopenMs = back.elapsed();
  // One 5 s tick, whenever in it the port came back; a busy machine may run the tick late, but
  // not by a whole second tick.
  EXPECT_LE(reopenMs, 10000);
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
  ASSERT_TRUE(monitor.waitForFinished(30000));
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
  ASSERT_TRUE(monitor.finish(30000)) << "the monitor hung on its stdout";
  EXPECT_EQ(monitor.process.exitCode(), 0) << monitor.err.toStdString();
  EXPECT_TRUE(monitor.err.contains("reading lines dropped")) << monitor.err.toStdString();
  EXPECT_GE(readingCount(todaysFile(tmp.path())), 200u);
}

// A monitor whose port is not there: it starts, tells it and keeps trying.
void startWithoutItsPort(QProcess& monitor, const QString& dataDir) {
  monitor.start(QStringLiteral(INCUBATOR_EXE),
                {"--data-dir", dataDir, "monitor", "--port", "/dev/incubator-no-such-port"});
}

// The port's reason is told beside the fixed warning; a stop signal that comes at once, while
// the monitor is still starting, ends it through the closing save like any other (repeated: the
// moment after the first line is where a late handler used to let the default action kill it).
TEST(Monitor, MissingPortIsToldWithItsReasonAndAnEarlySigintEndsCleanly) {
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    QTemporaryDir dir;
    QProcess monitor;
    startWithoutItsPort(monitor, dir.path());
    QByteArray err;
    ASSERT_TRUE(waitFor([&] {
      err += monitor.readAllStandardError();
      return err.contains('\n');
    }));
    ::kill(static_cast<pid_t>(monitor.processId()), SIGINT);
    ASSERT_TRUE(monitor.waitForFinished(30000));
    err += monitor.readAllStandardError();
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(monitor.exitCode(), 0) << err.toStdString();
    if (run > 0) continue;
    EXPECT_TRUE(
        QString::fromUtf8(err).contains(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )")));
    EXPECT_TRUE(err.contains("Не могу открыть порт: /dev/incubator-no-such-port\n")) << err.toStdString();
    EXPECT_TRUE(err.contains("Не могу открыть порт: /dev/incubator-no-such-port — нет такого устройства"))
        << err.toStdString();
  }
}

TEST(Monitor, UsageErrorsAreRefusedWithExitTwo) {
  struct Case {
    const char* name;
    QStringList args;
    const char* told;
  };
  const Case cases[] = {
      {"unknown_argument", {"monitor", "--speed", "9600"}, "--speed"},
      {"empty_port_name", {"monitor", "--port", ""}, "--port"},
      {"port_without_name", {"monitor", "--port"}, "--port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    QProcess monitor;
    monitor.start(QStringLiteral(INCUBATOR_EXE), QStringList{"--data-dir", dir.path()} + c.args);
    ASSERT_TRUE(monitor.waitForFinished(30000));
    EXPECT_EQ(monitor.exitCode(), 2);
    EXPECT_TRUE(monitor.readAllStandardError().contains(c.told));
  }
}

// Two programs on one data directory would mix two controllers' readings in one daily file: the
// second is refused, naming the directory and the holder. A holder killed outright leaves no lock
// behind: the kernel ends it with the process.
TEST(Monitor, SecondMonitorOnTheSameDataDirectoryIsRefusedUntilTheHolderIsGone) {
  QTemporaryDir dir;
  Simulator sim;
  MonitorRun first;
  first.start(dir.path(), sim.port);
  ASSERT_TRUE(first.waitForLines(2)) << first.err.toStdString();

  QProcess second;
  second.start(QStringLiteral(INCUBATOR_EXE), {"--data-dir", dir.path(), "monitor", "--port", sim.port});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 2);
  const QString refusal = QString::fromUtf8(second.readAllStandardError());
  EXPECT_TRUE(refusal.contains(dir.path())) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QString::number(first.process.processId()) + " (incubator monitor)"))
      << refusal.toStdString();

  // The window is refused the same way: a box (closed here by a stop signal) and stderr.
  QProcess window;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  window.setProcessEnvironment(env);
  window.start(QStringLiteral(INCUBATOR_EXE), {"--data-dir", dir.path()});
  QByteArray windowErr;
  ASSERT_TRUE(waitFor(
      [&] {
        windowErr += window.readAllStandardError();
        return windowErr.contains("уже используется");
      },
      30000))
      << windowErr.toStdString();
  ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
  ASSERT_TRUE(window.waitForFinished(30000));
  EXPECT_EQ(window.exitCode(), 2);

  first.signal(SIGKILL);
  ASSERT_TRUE(first.finish(30000));
  MonitorRun next;
  next.start(dir.path(), sim.port);
  ASSERT_TRUE(next.waitForLines(2)) << next.err.toStdString();
  next.signal(SIGTERM);
  ASSERT_TRUE(next.finish(30000));
  EXPECT_EQ(next.process.exitCode(), 0);
}

// `monitor --list-ports` names each adapter by its stable link, whatever tty it got this time.
TEST(Monitor, ListPortsOffersTheStableNames) {
  QTemporaryDir byId;
  Simulator first, second;
  const QString a = byId.filePath("usb-FTDI_FT232R_USB_UART_A1-if00-port0");
  const QString b = byId.filePath("usb-Prolific_2303-if00-port0");
  ASSERT_TRUE(QFile::link(first.port, a));
  ASSERT_TRUE(QFile::link(second.port, b));
  ASSERT_TRUE(QFile::link(byId.filePath("nowhere"), byId.filePath("usb-unplugged-if00")));  // a dead link
  QProcess list;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("INCUBATOR_SERIAL_BY_ID_DIR", byId.path());
  list.setProcessEnvironment(env);
  list.start(QStringLiteral(INCUBATOR_EXE), {"monitor", "--list-ports"});
  ASSERT_TRUE(list.waitForFinished(30000));
  EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], a + "\tпоследовательный порт (" + QFileInfo(first.port).canonicalFilePath() + ")");
  EXPECT_EQ(lines[1], b + "\tпоследовательный порт (" + QFileInfo(second.port).canonicalFilePath() + ")");
  for (const QString& line : lines) EXPECT_FALSE(line.contains("unplugged")) << line.toStdString();
}

// A monitor started without a terminal (by a service manager) on /dev/tty is told why in
// words, with the system's text after them.
TEST(Monitor, DevTtyWithoutATerminalIsToldInRussian) {
  QTemporaryDir dir;
  MonitorRun run;
  run.process.setChildProcessModifier([] { ::setsid(); });  // no controlling terminal
  run.start(dir.path(), QStringLiteral("/dev/tty"));
  EXPECT_TRUE(
      run.waitForErr("Не могу открыть порт: /dev/tty — за этим именем нет подключённого устройства ("))
      << run.err.toStdString();
  run.signal(SIGTERM);
  EXPECT_TRUE(run.finish());
}

// `--port NAME` with the name of a pseudo-terminal's link in the working directory opens that
// link (not /dev/NAME): the readings come.
TEST(Monitor, ARelativePortNameThatExistsHereIsOpened) {
  QTemporaryDir dir;
  Simulator sim;
  ASSERT_TRUE(QFile::link(sim.port, dir.filePath("controller")));
  MonitorRun run;
  run.process.setWorkingDirectory(dir.path());
  run.start(dir.path(), QStringLiteral("controller"));
  EXPECT_TRUE(run.waitForLines(3)) << run.err.toStdString();
  run.signal(SIGTERM);
  EXPECT_TRUE(run.finish());
}

// Two incubators on one box: two monitors, two data directories, two ports, side by side.
TEST(Monitor, TwoMonitorsOnTwoDataDirectoriesKeepTheirOwnReadings) {
  QTemporaryDir a, b;
  Simulator simA, simB;
  MonitorRun monA, monB;
  monA.start(a.path(), simA.port);
  monB.start(b.path(), simB.port);
  ASSERT_TRUE(monA.waitForLines(3)) << monA.err.toStdString();
  ASSERT_TRUE(monB.waitForLines(3)) << monB.err.toStdString();
  for (MonitorRun* m : {&monA, &monB}) {
    m->signal(SIGTERM);
    ASSERT_TRUE(m->finish(30000));
    EXPECT_EQ(m->process.exitCode(), 0) << m->err.toStdString();
  }
  EXPECT_EQ(todaysFile(a.path()), monA.framedOut());
  EXPECT_EQ(todaysFile(b.path()), monB.framedOut());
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
  ASSERT_TRUE(sim.waitForReadyRead(30000));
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
  ASSERT_TRUE(monitor.waitForFinished(30000));
  EXPECT_EQ(monitor.exitCode(), 0);
  sim.terminate();
  sim.waitForFinished(5000);
}

// The lock cannot be taken for a reason other than a living holder: the monitor does not run
// unlocked, it says why and exits 2. (Root opens read-only files anyway: these places refuse
// root too.)
TEST(Monitor, ALockThatCannotBeTakenRefusesTheStart) {
  struct Case {
    const char* name;
    void (*make)(const QString& dir);
  };
  const Case cases[] = {
      {"directory", [](const QString& d) { QDir(d).mkpath("incubator.lock"); }},
      {"pipe",
       [](const QString& d) { ::mkfifo(QDir(d).filePath("incubator.lock").toUtf8().constData(), 0600); }},
      {"link",
       [](const QString& d) { QFile::link(QDir(d).filePath("gone"), QDir(d).filePath("incubator.lock")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    c.make(dir.path());
    QProcess monitor;
    monitor.start(QStringLiteral(INCUBATOR_EXE),
                  {"--data-dir", dir.path(), "monitor", "--port", "/dev/null"});
    ASSERT_TRUE(monitor.waitForFinished(30000));
    const QByteArray err = monitor.readAllStandardError();
    EXPECT_EQ(monitor.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains("cannot be locked")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("log"))) << "it ran unlocked";
  }
}

// Whether `pid` has its own handler for `signal` yet (the kernel's SigCgt mask).
bool catches(qint64 pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal - 1)) & 1u;
  }
  return false;
}

// A stop signal the moment the program can take one (before its settings, its lock, its port):
// it still ends through the closing save with status 0, every time.
TEST(Monitor, AStopSignalRightAfterTheStartEndsItCleanly) {
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    QTemporaryDir dir;
    QProcess monitor;
    startWithoutItsPort(monitor, dir.path());
    ASSERT_TRUE(monitor.waitForStarted(30000));
    // Polled without the event loop's pauses: the signal goes the moment the handler is there.
    QElapsedTimer waited;
    waited.start();
    while (!catches(monitor.processId(), SIGTERM) && waited.elapsed() < 30000) ::usleep(200);
    ASSERT_TRUE(catches(monitor.processId(), SIGTERM));
    ::kill(static_cast<pid_t>(monitor.processId()), SIGTERM);
    ASSERT_TRUE(monitor.waitForFinished(30000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0) << monitor.readAllStandardError().toStdString();
  }
}

// systemd's side of a Type=notify service with a watchdog, played by a socket of the test's own:
// ready once running, pings at half the asked interval from the event loop, stopping at the end.
TEST(Monitor, TellsSystemdItIsReadyAndPingsItsWatchdog) {
  QTemporaryDir dir;
  const std::string socketPath = dir.filePath("notify").toStdString();
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  QByteArray said;
  const auto hear = [&] {
    char buf[256];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) said += QByteArray(buf, n) + '|';
    return said;
  };

  Simulator sim;
  MonitorRun monitor;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("NOTIFY_SOCKET", QString::fromStdString(socketPath));
  env.insert("WATCHDOG_USEC", "400000");
  monitor.process.setProcessEnvironment(env);
  monitor.start(dir.filePath("data"), sim.port);
  ASSERT_TRUE(waitFor([&] { return hear().contains("READY=1"); }, 30000)) << said.toStdString();
  ASSERT_TRUE(waitFor([&] { return hear().count("WATCHDOG=1") >= 3; }, 30000)) << said.toStdString();

  // A monitor that is stopped (as a hung one would be) pings no more.
  monitor.signal(SIGSTOP);
  hear();
  said.clear();
  ASSERT_FALSE(waitFor([&] { return hear().contains("WATCHDOG=1"); }, 1000));
  monitor.signal(SIGCONT);
  ASSERT_TRUE(waitFor([&] { return hear().contains("WATCHDOG=1"); }, 30000));

  monitor.signal(SIGTERM);
  ASSERT_TRUE(monitor.finish());
  EXPECT_EQ(monitor.process.exitCode(), 0);
  EXPECT_TRUE(hear().contains("STOPPING=1")) << said.toStdString();
  ::close(fd);
}

// Killed outright, the monitor leaves its readings in the journal; the next start puts them into
// the day's file, says how many, and the file holds every printed reading once.
TEST(Monitor, ReadingsOfAKilledMonitorReachTheDailyFileAtTheNextStart) {
  QTemporaryDir tmp;
  Simulator sim;
  MonitorRun killed;
  killed.start(tmp.path(), sim.port);
  ASSERT_TRUE(killed.waitForLines(10)) << killed.err.toStdString();
  killed.signal(SIGKILL);
  ASSERT_TRUE(killed.finish());
  const std::string printedBefore = killed.framedOut();
  EXPECT_GE(QFileInfo(tmp.filePath("incubator.journal")).size(), 10 * 40);

  MonitorRun next;
  next.start(tmp.path(), sim.port);
  ASSERT_TRUE(next.waitForErr("Из журнала восстановления записано")) << next.err.toStdString();
  ASSERT_TRUE(next.waitForLines(3)) << next.err.toStdString();
  next.signal(SIGTERM);
  ASSERT_TRUE(next.finish());
  EXPECT_EQ(next.process.exitCode(), 0);
  const std::string day = todaysFile(tmp.path());
  EXPECT_EQ(day.rfind(printedBefore, 0), 0u) << "the killed run's readings are not where they belong";
  // (Searched behind the first run's: two runs within one second may print equal lines.)
  const std::size_t at = day.find(next.framedOut(), printedBefore.size());
  ASSERT_NE(at, std::string::npos);
  // Between the two: at most the one reading the kill caught between journal and stdout.
  EXPECT_LE(std::count(day.begin() + printedBefore.size(), day.begin() + at, '\n'), 1);
  EXPECT_EQ(QFileInfo(tmp.filePath("incubator.journal")).size(), 0);
}

}  // namespace
