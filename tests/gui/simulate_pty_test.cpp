// `incubator simulate --pty` as an outside program: its port, read by the program's serial path.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "core/station/station.h"
#include "platform/serial_port.h"

namespace inc {
namespace {

TEST(SimulatePty, PrintsItsPortAndSendsFramesAtTheInterval) {
  QProcess sim;
  sim.start(QStringLiteral(INCUBATOR_EXE),
            {"simulate", "--pty", "--interval", "20", "--count", "40", "--seed", "3"});
  ASSERT_TRUE(sim.waitForStarted(30000));
  ASSERT_TRUE(sim.waitForReadyRead(30000));
  const QString port = QString::fromUtf8(sim.readLine()).trimmed();
  ASSERT_TRUE(port.startsWith(QStringLiteral("/dev/"))) << port.toStdString();

  VectorReadingLog log;
  SystemClock clock;
  Station station({.log = &log, .clock = &clock}, NumberFormat(','));
  platform::SerialPort serial;
  serial.setBytesHandler([&](std::span<const std::uint8_t> b) { station.receive(b); });
  platform::SerialSettings s;
  s.port = port;
  const Status opened = serial.open(s);
  ASSERT_TRUE(opened) << opened.error();

  QElapsedTimer t;
  t.start();
  while (sim.state() != QProcess::NotRunning && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(sim.exitCode(), 0);
  // Frames sent before the port was opened are lost, as on a real line.
  EXPECT_GE(log.lineCount(), 30u);
  EXPECT_LE(log.lineCount(), 40u);
}

}  // namespace
}  // namespace inc
