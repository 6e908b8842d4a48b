// The real serial path: a simulated controller on a pseudo-terminal, QSerialPort reading it,
// Station decoding it.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "core/sim/controller_sim.h"
#include "core/station/station.h"
#include "event_wait.h"
#include "platform/serial_port.h"
#include "simulator/pty.h"

namespace inc {
namespace {

class FixedClock final : public Clock {
 public:
  LocalDateTime now() const override { return {2024, 12, 14, 10, 15, 30}; }
};

using test::waitFor;

struct PtyRig : ::testing::Test {
  void SetUp() override {
    const Status opened = simulator::openRawPty(pty);
    ASSERT_TRUE(opened) << opened.error();
    serial.setBytesHandler([this](std::span<const std::uint8_t> b) { station.receive(b); });
  }
  void TearDown() override {
    serial.close();
    simulator::closePty(pty);
  }
  void write(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::write(pty.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  simulator::PtyPair pty;
  VectorReadingLog log;
  FixedClock clock;
  Station station{{.log = &log, .clock = &clock}, NumberFormat(',')};
  platform::SerialPort serial;
};

TEST_F(PtyRig, FramesFromTheControllerBecomeReadingLines) {
  platform::SerialSettings s;
  s.port = QString::fromStdString(pty.portPath);
  const Status opened = serial.open(s);
  ASSERT_TRUE(opened) << opened.error();  // DTR/RTS fail on a pty: still open

  ControllerSimulator sim({11, 0.0, 1000});
  write(sim.parameterPacket());
  std::vector<std::uint8_t> burst;  // a pty has no baud pacing: many frames per batch
  for (int i = 0; i < 200; ++i) {
    const auto f = sim.nextTelemetry();
    burst.insert(burst.end(), f.begin(), f.end());
  }
  write(burst);
  ASSERT_TRUE(waitFor([&] { return log.lineCount() == 200; })) << log.lineCount();
  EXPECT_EQ(station.params().words[3], 600);
  EXPECT_EQ(log.line(0).rfind("T1=", 0), 0u);
}

// Each port that cannot be opened says why, in words, with the system's text after them.
TEST_F(PtyRig, PortsThatCannotBeOpenedSayWhy) {
  QTemporaryDir dir;
  platform::SerialPort holder;  // keeps the pseudo-terminal busy for the busy case
  platform::SerialSettings busy;
  busy.port = QString::fromStdString(pty.portPath);
  ASSERT_TRUE(holder.open(busy));
  struct Case {
    const char* name;
    QString port;
    QString reasonStart;
  };
  const Case cases[] = {
      {"missing", QStringLiteral("/dev/does-not-exist-incubator"), QStringLiteral("нет такого устройства (")},
      {"directory", dir.path(), QStringLiteral("это папка, а не порт")},
      {"not_a_serial_port", QStringLiteral("/dev/null"), QStringLiteral("это не последовательный порт (")},
      {"busy", busy.port, QStringLiteral("порт занят другой программой (")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SerialSettings s;
    s.port = c.port;
    const Status opened = serial.open(s);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(serial.isOpen());
    EXPECT_TRUE(QString::fromStdString(opened.error()).startsWith(c.reasonStart)) << opened.error();
  }
}

// The permission case needs a user the file refuses (root is refused nothing), so its words are
// checked from what the port reports.
TEST(PortOpenFailure, ReasonFollowsWhatThePortAndTheFileSay) {
  using E = QSerialPort::SerialPortError;
  struct Case {
    const char* name;
    platform::PortProbe probe;
    QString reason;
  };
  const QString denied = QStringLiteral("Permission denied");
  // clang-format off
  const Case cases[] = {
      {"no_permission", {true, false, false, E::PermissionError, denied, {}},
       QStringLiteral("нет прав на порт (пользователь должен быть в группе dialout) (Permission denied)")},
      {"locked_by_another", {true, false, true, E::PermissionError, denied, {}},
       QStringLiteral("порт занят другой программой (Permission denied)")},
      {"unknown_keeps_the_systems_text", {true, false, true, E::UnknownError, QStringLiteral("Odd error"), {}},
       QStringLiteral("не удалось открыть порт (Odd error)")},
      // /dev/tty of a program started without a terminal (a service, a desktop's menu)
      {"no_device_behind_the_name", {true, false, true, E::UnknownError, QString::fromLocal8Bit(std::strerror(ENXIO)), {}},
       QStringLiteral("за этим именем нет подключённого устройства (") + QString::fromLocal8Bit(std::strerror(ENXIO)) + ")"},
      {"relative_name_missing", {false, false, false, E::DeviceNotFoundError, QStringLiteral("No such file or directory"), "/dev/ttyUSB9"},
       QStringLiteral("нет такого устройства: /dev/ttyUSB9 (No such file or directory)")},
      {"nothing_known", {true, false, true, E::UnknownError, QString(), {}}, QStringLiteral("неизвестная ошибка")},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(platform::openFailureReason(c.probe), c.reason) << c.name;
}

// A relative name is a device under /dev where there is one, else the file of that name here;
// a name with a slash in it is always a path from here.
TEST(PortPath, RelativeNamesAreTheDeviceOrTheFileHere) {
  QTemporaryDir here;
  ASSERT_TRUE(QDir(here.path()).mkdir("sub"));
  for (const char* file : {"link", "null", "sub/link"}) QFile(here.filePath(file)).open(QIODevice::WriteOnly);
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here.path()));
  const QString dir = QDir::currentPath();
  struct Case {
    const char* name;
    QString given;
    QString path;
  };
  const Case cases[] = {
      {"absolute", "/dev/pts/3", "/dev/pts/3"},
      {"device_under_dev_first", "null", "/dev/null"},
      {"file_here", "link", dir + "/link"},
      {"dot_slash", "./link", dir + "/link"},
      {"subdirectory", "sub/link", dir + "/sub/link"},
      {"nothing_of_that_name", "incubator-no-such-port", "/dev/incubator-no-such-port"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::portPath(c.given), c.path) << c.name;
  QDir::setCurrent(before);
}

// `--port pty` in the folder that holds the pseudo-terminal's link opens it (QSerialPort alone
// would look for /dev/pty).
TEST_F(PtyRig, ARelativeNameOfAFileHereOpensThatFile) {
  QTemporaryDir here;
  ASSERT_TRUE(QFile::link(QString::fromStdString(pty.portPath), here.filePath("controller")));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(here.path()));
  platform::SerialSettings s;
  s.port = QStringLiteral("controller");
  const Status opened = serial.open(s);
  EXPECT_TRUE(opened) << opened.error();
  s.port = QStringLiteral("incubator-no-such-port");
  const Status missing = serial.open(s);
  EXPECT_EQ(QString::fromStdString(missing.error()).section(QLatin1Char('('), 0, 0).trimmed(),
            QStringLiteral("нет такого устройства: /dev/incubator-no-such-port"));
  QDir::setCurrent(before);
}

TEST_F(PtyRig, ControllerSideClosingClosesThePortOnce) {
  platform::SerialSettings s;
  s.port = QString::fromStdString(pty.portPath);
  ASSERT_TRUE(serial.open(s));
  QSignalSpy lost(&serial, &platform::SerialPort::lost);
  ::close(pty.slave);
  ::close(pty.master);
  pty.master = pty.slave = -1;
  ASSERT_TRUE(waitFor([&] { return !serial.isOpen(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(lost.count(), 1);
  // Said in words an operator understands (the pseudo-terminal is gone with its other side);
  // the system's text for it ("Unknown error", "Broken pipe") would tell nothing.
  EXPECT_EQ(lost.at(0).at(0).toString(), QStringLiteral("устройство отключено"));
}

// The port's own look at its line, on real descriptors: what the system reports decides,
// whatever Qt does with a read of 0 bytes.
TEST(LineIsGone, FollowsWhatTheSystemSaysOfTheLine) {
  struct Case {
    const char* name;
    std::function<void(simulator::PtyPair&)> make;  // leaves the pair's port side to ask about
    bool noticed;  // whether the port side has something to tell: bytes, or the hang-up
    bool gone;
  };
  // A byte written on the controller's side reaches the port side soon, not at once.
  const auto somethingToTell = [](int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  };
  const auto writeByte = [](int fd) { ASSERT_EQ(::write(fd, "\x55", 1), 1); };
  const Case cases[] = {
      {"quiet line", [](simulator::PtyPair&) {}, false, false},
      {"bytes waiting", [&](simulator::PtyPair& p) { writeByte(p.master); }, true, false},
      {"controller side closed", [](simulator::PtyPair& p) { ::close(std::exchange(p.master, -1)); }, true,
       true},
      {"controller side closed after writing",
       [&](simulator::PtyPair& p) {
         writeByte(p.master);
         ::close(std::exchange(p.master, -1));
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simulator::PtyPair pty;
    ASSERT_TRUE(simulator::openRawPty(pty));
    const int port = ::open(pty.portPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    c.make(pty);
    if (c.noticed) {
      ASSERT_TRUE(waitFor([&] { return somethingToTell(port); }));
    }
    EXPECT_EQ(platform::lineIsGone(port), c.gone);
    ::close(port);
    simulator::closePty(pty);
  }
}

TEST(LineIsGone, ADescriptorNoLongerOpenIsGone) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  EXPECT_TRUE(platform::lineIsGone(fds[0])) << "the writer closed: a read returns 0";
  ::close(fds[0]);
  EXPECT_TRUE(platform::lineIsGone(fds[0])) << "closed";
}

double cpuSecondsOfThisProcess() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A line that ended is told and then costs nothing: no loop reading the ended line, in
// whatever Qt version reports it. The processor time of the whole process while its event loop
// waits, as the program's does, from the hang-up until two seconds after it was told: a
// spinning read would take all of it.
TEST_F(PtyRig, AnEndedLineIsToldOnceAndCostsNoProcessorTime) {
  platform::SerialSettings s;
  s.port = QString::fromStdString(pty.portPath);
  ASSERT_TRUE(serial.open(s));
  QSignalSpy lost(&serial, &platform::SerialPort::lost);
  const double cpuBefore = cpuSecondsOfThisProcess();
  QElapsedTimer wall;
  wall.start();
  ::close(std::exchange(pty.master, -1));
  ASSERT_TRUE(lost.wait(30000));  // an event loop that sleeps until something happens
  const qint64 toldMs = wall.elapsed();
  QEventLoop loop;
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  loop.exec();
  const double cpu = cpuSecondsOfThisProcess() - cpuBefore;
  RecordProperty("told_ms", static_cast<int>(toldMs));
  RecordProperty("cpu_ms", static_cast<int>(cpu * 1000));
  EXPECT_EQ(lost.count(), 1);
  EXPECT_FALSE(serial.isOpen());
  EXPECT_LT(cpu, 0.1 * static_cast<double>(wall.elapsed()) / 1000.0)
      << "processor time " << cpu << " s in " << wall.elapsed() << " ms";
}

}  // namespace
}  // namespace inc
