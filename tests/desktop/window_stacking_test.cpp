// The main window among other programs' windows, as the window manager stacks and places them:
// the floating readout never comes up over another program's window, and the window fits the
// screen it opens on at any scale.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "core/text/cp1251.h"
#include "desktop.h"

namespace inc::desktop {
namespace {

// A log of `lines` readings from the simulator, as «Файл» → «Открыть» reads it.
QString writeLog(const QString& dir, int lines) {
  const QString capture = dir + "/capture.bin";
  QProcess::execute(QStringLiteral(INCUBATOR_EXE),
                    {"simulate", "--output", capture, "--count", QString::number(lines), "--seed", "7"});
  QProcess replay;
  replay.start(QStringLiteral(INCUBATOR_EXE), {"--decimal", ",", "replay", capture});
  replay.waitForFinished(30000);
  std::string text;
  for (const QByteArray& line : replay.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) text += inc::utf8ToCp1251(line.toStdString()) + "\r\n";
  const QString log = dir + "/readings.txt";
  QFile f(log);
  f.open(QIODevice::WriteOnly);
  f.write(text.data(), static_cast<qint64>(text.size()));
  return log;
}

// Another program's window lies over the right part of the chart; the pointer moves over the
// part still visible, just left of it. The readout shows in the main window, and the other
// window's pixels stay as they were.
TEST(Desktop, TheReadoutNeverCoversAnotherProgramsWindow) {
  DataDir mainDir(
      "[Form]\r\nTop=0\r\nLeft=0\r\nWidth=700\r\nHeight=650\r\n[Temperature]\r\nShowWindow=1\r\n"
      "[ScrollBar]\r\nXScale=0\r\n");
  Program main(mainDir.path(), {writeLog(mainDir.path(), 200)});
  const QString mainWindow = main.window();
  ASSERT_FALSE(mainWindow.isEmpty()) << main.process.readAllStandardError().toStdString();
  const QRect mainFrame = settledFrameOf(mainWindow);

  DataDir otherDir("[Form]\r\nTop=60\r\nLeft=360\r\nWidth=584\r\nHeight=500\r\n");
  Program other(otherDir.path());
  const QString otherWindow = other.window();
  ASSERT_FALSE(otherWindow.isEmpty());
  output("xdotool", {"windowactivate", "--sync", otherWindow});
  const QRect otherFrame = settledFrameOf(otherWindow);
  ASSERT_GT(otherFrame.left(), mainFrame.left() + 300) << "the other window covers the chart's right part";

  // Where a readout right of the pointer would reach into the other window: its chart's top left.
  const QRect watched = QRect(otherFrame.left(), 150, 140, 200).intersected(otherFrame);
  const QRect beside(otherFrame.left() - 60, 150, 60, 200);  // the main window's visible chart
  const QImage before = screenPixels();
  bool readoutShown = false;
  for (int x = 240; x <= 300 && !readoutShown; x += 10) {
    output("xdotool", {"mousemove", QString::number(x), "260"});
    readoutShown = waitFor([&] { return screenPixels().copy(beside) != before.copy(beside); }, 2000);
  }
  ASSERT_TRUE(readoutShown) << "the readout came up beside the pointer";
  QImage after;
  waitFor([&] { return after = screenPixels(), false; }, 500);  // let any late drawing land
  EXPECT_EQ(after.copy(watched), before.copy(watched)) << "the other program's window stayed as it was";
  if (!qEnvironmentVariableIsEmpty("DESKTOP_SHOTS")) after.save(qEnvironmentVariable("DESKTOP_SHOTS") + "/readout.png");
}

// A window whose place and size come from the ini (the defaults here), at a scale that makes it
// taller than the screen: the whole frame fits on the screen; what fits is kept.
TEST(Desktop, TheWindowFitsTheScreenAtAnyScale) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(1600, 1000)) << "run_desktop_tests.sh sets the screen";
  struct Case {
    const char* scale;
    int width;  // the window's inner width in the screen's pixels
  };
  const Case cases[] = {{"1", 584}, {"2", 1168}, {"3", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + c.scale);
    DataDir dir("");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", c.scale);
    Program program(dir.path(), {}, env);
    const QString window = program.window();
    ASSERT_FALSE(window.isEmpty());
    const QRect frame = settledFrameOf(window);
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    if (c.width > 0) EXPECT_EQ(innerSizeOf(window).width(), c.width) << "the ini's width, where it fits";
    if (!qEnvironmentVariableIsEmpty("DESKTOP_SHOTS"))
      screenPixels().save(qEnvironmentVariable("DESKTOP_SHOTS") + "/scale-" + c.scale + ".png");
  }
}

}  // namespace
}  // namespace inc::desktop
