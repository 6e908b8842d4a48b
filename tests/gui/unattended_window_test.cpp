// The window left alone for weeks: an adapter that drops out and comes back, closing without the
// question (logout, a service stop), and readings the daily file cannot take at the end.
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/cp1251.h"
#include "gui/widgets.h"
#include "main_window_rig.h"

namespace inc::gui {
namespace {

namespace fs = std::filesystem;
using test::Pty;
using test::waitFor;
using test::WindowRig;

// The program's window as its own process, without a screen, on `dataDir`.
void startWindow(QProcess& window, const QString& dataDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  window.setProcessEnvironment(env);
  window.start(QStringLiteral(INCUBATOR_EXE), {"--data-dir", dataDir});
}

std::string readBytes(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The log's lines as the daily file frames them.
std::string framedLines(MainWindow& w, std::size_t from = 0) {
  std::string text;
  const ReadingLog& log = w.readingLog();
  for (std::size_t i = from; i < log.lineCount(); ++i) text += "\r\n" + utf8ToCp1251(log.line(i));
  return text;
}

// Points `link` at `target` in one step, as a udev rule moves /dev/incubator to a new ttyUSB.
void pointLink(const fs::path& link, const QString& target) {
  const fs::path next = link.string() + ".new";
  fs::remove(next);
  fs::create_symlink(test::toPath(target), next);
  fs::rename(next, link);
}

TEST(UnattendedWindow, APortThatDropsOutIsReopenedUnderItsNameAndNothingIsLost) {
  WindowRig rig;
  const fs::path link = rig.dataDir() / "incubator-port";
  auto first = std::make_unique<Pty>();
  pointLink(link, first->path());
  rig.writeIni("[ComPort1]\r\nOpenStart=1\r\nPort=" + link.string() + "\r\n");
  MainWindow& w = rig.start();
  auto* button = rig.find<QPushButton>("SpBtnOpenCom");
  auto* lamp = rig.find<ConnectionLamp>("ComLed1");
  ASSERT_TRUE(w.serialPort().isOpen());
  for (int i = 0; i < 3; ++i) first->write(test::frame(0x02, 600 + i, 598, 251, 55));
  ASSERT_TRUE(waitFor([&] { return w.readingLog().lineCount() == 3; }));

  first->close();  // unplugged
  ASSERT_TRUE(waitFor([&] { return !w.serialPort().isOpen(); }));
  EXPECT_EQ(button->text(), "Стоп");
  EXPECT_FALSE(lamp->isLit());
  auto* notice = rig.find<NoticeBar>("Notice");
  EXPECT_EQ(notice->text(), QString::fromStdString("Не могу открыть порт: " + link.string()));

  Pty second;
  pointLink(link, second.path());
  QElapsedTimer back;
  back.start();
  ASSERT_TRUE(waitFor([&] { return w.serialPort().isOpen(); }));
  // One 5 s tick, whenever in it the port came back; a busy machine may run the tick late, but
  // not by a whole second tick.
  EXPECT_LE(back.elapsed(), 10000);
  EXPECT_TRUE(lamp->isLit());
  EXPECT_EQ(button->text(), "Стоп");
  for (int i = 0; i < 2; ++i) second.write(test::frame(0x00, 610 + i, 598, 251, 55));
  ASSERT_TRUE(waitFor([&] { return w.readingLog().lineCount() == 5; }));

  const std::string expected = framedLines(w);
  EXPECT_TRUE(w.closeWithoutQuestion());
  EXPECT_EQ(readBytes(rig.todaysLogFile()), expected);
  EXPECT_FALSE(w.serialPort().isOpen());
  EXPECT_TRUE(fs::exists(rig.ini()));
}

// Saving off: nothing was written during the run, so closing without the question writes it all.
TEST(UnattendedWindow, ClosingWithoutTheQuestionWritesTheRunAndTheConfiguration) {
  WindowRig rig;
  rig.writeIni("[LogFile]\r\nTime=0\r\n");
  MainWindow& w = rig.start();
  for (int i = 0; i < 4; ++i) rig.receive(test::frame(0x02, 600 + i, 598, 251, 55));
  const std::string expected = framedLines(w);
  EXPECT_TRUE(w.closeWithoutQuestion());
  EXPECT_EQ(readBytes(rig.todaysLogFile()), expected);
  EXPECT_TRUE(rig.dialogs.questions.empty());
  EXPECT_EQ(rig.stored().LogFile.Time, 0);
  EXPECT_EQ(w.exitStatus(), 0);
}

// The daily file cannot be written at the end: the readings go to a rescue file, named in a
// message, and the program ends with status 1.
TEST(UnattendedWindow, ReadingsTheDailyFileCannotTakeAreRescued) {
  WindowRig rig;
  const QByteArray oldState = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString((rig.dataDir() / "state").string()));
  std::ofstream(rig.dataDir() / "log") << "a file where the log folder should be";
  MainWindow& w = rig.start();
  for (int i = 0; i < 3; ++i) rig.receive(test::frame(0x02, 600 + i, 598, 251, 55));
  const std::string expected = framedLines(w);

  QString message;
  test::whileModal<QMessageBox>([&] { EXPECT_FALSE(w.closeWithoutQuestion()); },
                                [&](QMessageBox* box) {
                                  message = box->text();
                                  box->accept();
                                });
  qputenv("XDG_STATE_HOME", oldState);
  const fs::path rescueDir = rig.dataDir() / "state" / "incubator" / "rescue";
  ASSERT_TRUE(fs::is_directory(rescueDir));
  const fs::path file = fs::directory_iterator(rescueDir)->path();
  EXPECT_EQ(readBytes(file), expected);
  EXPECT_TRUE(message.contains(QString::fromStdString(file.string()))) << message.toStdString();
  EXPECT_EQ(w.exitStatus(), 1);
}

// The program itself under a stop signal (logout, shutdown, systemctl stop): the readings since
// the last periodic save and the configuration reach the disk, and it ends with status 0.
struct WindowSignalCase {
  const char* name;
  int signal;
};

class WindowSignalTest : public ::testing::TestWithParam<WindowSignalCase> {};

// A stop signal while the program is still starting (its lock taken, its settings not yet read,
// no window yet) ends it through the closing sequence too, not by the signal's default action.
TEST_P(WindowSignalTest, ASignalWhileStartingEndsItCleanly) {
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    QTemporaryDir tmp;
    QProcess window;
    startWindow(window, tmp.path());
    ASSERT_TRUE(window.waitForStarted(30000));
    const std::filesystem::path lock = test::toPath(tmp.filePath("incubator.lock"));
    ASSERT_TRUE(waitFor([&] { return readBytes(lock).find('\n') != std::string::npos; }));
    ::kill(static_cast<pid_t>(window.processId()), GetParam().signal);
    ASSERT_TRUE(window.waitForFinished(30000)) << "the window did not end on the signal";
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
  }
}

// A configuration that cannot be written at the end is told in a box that needs nobody: it
// closes by itself, and at once on a second stop signal; the program ends all the same.
TEST(WindowSignal, AnUnwritableConfigurationDoesNotHoldUpTheEnd) {
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("incubator.ini"));  // a directory where the file should be
  QProcess window;
  startWindow(window, tmp.path());
  const std::filesystem::path lock = test::toPath(tmp.filePath("incubator.lock"));
  ASSERT_TRUE(waitFor([&] { return readBytes(lock).find('\n') != std::string::npos; }));
  ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
  QByteArray err;
  ASSERT_TRUE(waitFor([&] {
    err += window.readAllStandardError();
    return err.contains("Unable to write to");
  })) << err.toStdString();
  ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
  ASSERT_TRUE(window.waitForFinished(30000)) << "the window did not end";
  EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(window.exitCode(), 0);
}

TEST_P(WindowSignalTest, ClosesWithoutTheQuestionAndKeepsEverything) {
  QTemporaryDir tmp;
  QProcess sim;
  // A controller that sends 100 readings and ends once the window has read them all.
  sim.start(QStringLiteral(INCUBATOR_EXE), {"simulate", "--pty", "--interval", "50", "--count", "100"});
  ASSERT_TRUE(sim.waitForReadyRead(30000));
  const QString port = QString::fromUtf8(sim.readLine()).trimmed();
  std::ofstream(test::toPath(tmp.filePath("incubator.ini")), std::ios::binary)
      << "[ComPort1]\r\nOpenStart=1\r\nPort=" << port.toStdString() << "\r\n";

  QProcess window;
  startWindow(window, tmp.path());
  ASSERT_TRUE(window.waitForStarted(30000));
  // None of them saved yet (every 10 minutes): the signal's closing save writes them.
  ASSERT_TRUE(sim.waitForFinished(60000)) << "the window did not read the readings";
  ::kill(static_cast<pid_t>(window.processId()), GetParam().signal);
  ASSERT_TRUE(window.waitForFinished(30000)) << "the window did not end on the signal";
  EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();

  const std::string daily =
      readBytes(test::toPath(tmp.filePath("log/" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt")));
  std::size_t readings = 0;
  for (std::size_t at = daily.find("\r\nT1="); at != std::string::npos; at = daily.find("\r\nT1=", at + 1))
    ++readings;
  EXPECT_GE(readings, 20u);
  const std::string ini = readBytes(test::toPath(tmp.filePath("incubator.ini")));
  EXPECT_NE(ini.find("[Form]"), std::string::npos) << ini;
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalTest,
                         ::testing::Values(WindowSignalCase{"Term", SIGTERM}, WindowSignalCase{"Int", SIGINT},
                                           WindowSignalCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inc::gui
