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

#include <sys/inotify.h>
#include <unistd.h>

#include "event_wait.h"
#include "gui/widgets.h"
#include "main_window_rig.h"
#include "simulator_process.h"

namespace inc::gui::test {
namespace {

namespace fs = std::filesystem;
using inc::test::Simulator;

// The reads of one file of a directory, as the kernel reports them (inotify), whatever code
// reads it: a read is the file's bytes read (IN_ACCESS), then the file closed. An open that reads
// nothing (a look at what kind of file it is) is no read. The kernel folds identical events in a
// row into one, so an event is never counted alone: each close ends at most one read.
class FileReads {
 public:
  FileReads(const fs::path& dir, std::string name)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, dir.c_str(), IN_ACCESS | IN_CLOSE), 0);
  }
  ~FileReads() { ::close(fd_); }
  FileReads(const FileReads&) = delete;
  FileReads& operator=(const FileReads&) = delete;

  // The reads reported until now.
  int count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (const char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0 && name_ == event->name) take(event->mask);
        p += sizeof(inotify_event) + event->len;
      }
    }
    return reads_;
  }

 private:
  void take(std::uint32_t mask) {
    if ((mask & IN_ACCESS) != 0) bytesRead_ = true;
    if ((mask & IN_CLOSE) != 0 && bytesRead_) {
      ++reads_;
      bytesRead_ = false;
    }
  }

  int fd_;
  std::string name_;
  bool bytesRead_ = false;
  int reads_ = 0;
};

struct FaceCase {
  const char* name;
  QStringList command;  // after --data-dir DIR
};
void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class StartupReads : public ::testing::TestWithParam<FaceCase> {};

// The program itself, on a simulated controller: by its first reading the start is over (the
// port is read only once the event loop runs), and the configuration file was read once.
TEST_P(StartupReads, TheConfigurationFileIsReadOnce) {
  QTemporaryDir tmp;
  const fs::path dir = toPath(tmp.path());
  Simulator sim;
  std::ofstream(dir / "incubator.ini", std::ios::binary)
      << "[ComPort1]\r\nOpenStart=1\r\nPort=" << sim.port.toStdString() << "\r\n[Mqtt]\r\n[Http]\r\n";
  FileReads configReads(dir, "incubator.ini");

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(INCUBATOR_EXE), QStringList{"--data-dir", tmp.path()} + GetParam().command);
  const fs::path journal = dir / "incubator.journal";
  const bool reading = waitFor([&] {
    std::error_code ec;
    return fs::file_size(journal, ec) > 0 && !ec;
  });
  const int reads = configReads.count();
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  EXPECT_TRUE(program.waitForFinished(30000));
  ASSERT_TRUE(reading) << program.readAllStandardError().toStdString();
  EXPECT_EQ(reads, 1) << "reads of the configuration file at the start";
}

INSTANTIATE_TEST_SUITE_P(Faces, StartupReads,
                         ::testing::Values(FaceCase{"Window", {}}, FaceCase{"Monitor", {"monitor"}}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_TRUE(status->text().contains(QString::fromUtf8(GetParam().lastNews)))
      << status->text().toStdString();
  EXPECT_TRUE(status->toolTip().contains(QString::fromUtf8(kToldDashboard)))
      << status->toolTip().toStdString();
  auto* notice = rig.window->findChild<NoticeBar*>();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().contains(QStringLiteral("Не могу открыть порт: /dev/incubator-no-such-port")))
      << notice->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupWindowNews,
    ::testing::Values(
        WindowNewsCase{
            "GoodValues",
            "[ComPort1]\r\nOpenStart=1\r\nPort=/dev/incubator-no-such-port\r\n[Http]\r\nListen=8O80\r\n",
            kToldJournal},
        WindowNewsCase{"ABadValue", kIni, kToldTime}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inc::gui::test
