// The real serial path: a simulated controller on a pseudo-terminal, QSerialPort reading it,
// Station decoding it.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <unistd.h>

#include "core/sim/controller_sim.h"
#include "core/station.h"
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
    std::string error;
    ASSERT_TRUE(simulator::openRawPty(pty, error)) << error;
    serial.setBytesHandler([this](std::span<const std::uint8_t> b) { station.ComPort1RxChar(b); });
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
  Station station{{&log, &clock, nullptr, nullptr, nullptr}, NumberFormat(',')};
  platform::SerialPort serial;
};

TEST_F(PtyRig, FramesFromTheControllerBecomeReadingLines) {
  platform::SerialSettings s;
  s.port = QString::fromStdString(pty.portPath);
  QString error;
  ASSERT_TRUE(serial.open(s, &error)) << error.toStdString();  // DTR/RTS fail on a pty: still open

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

TEST_F(PtyRig, MissingPortFailsToOpenWithTheSystemsReason) {
  platform::SerialSettings s;
  s.port = QStringLiteral("/dev/does-not-exist-incubator");
  QString error;
  EXPECT_FALSE(serial.open(s, &error));
  EXPECT_FALSE(serial.isOpen());
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(PtyRig, ControllerSideClosingClosesThePortOnce) {
  platform::SerialSettings s;
  s.port = QString::fromStdString(pty.portPath);
  ASSERT_TRUE(serial.open(s, nullptr));
  QSignalSpy lost(&serial, &platform::SerialPort::lost);
  ::close(pty.slave);
  ::close(pty.master);
  pty.master = pty.slave = -1;
  ASSERT_TRUE(waitFor([&] { return !serial.isOpen(); }, 3000));
  QCoreApplication::processEvents();
  ASSERT_EQ(lost.count(), 1);
  // Said in words an operator understands, the system's own text after them.
  const QString reason = lost.at(0).at(0).toString();
  EXPECT_TRUE(reason.startsWith(QStringLiteral("устройство отключено или не отвечает (")))
      << reason.toStdString();
}

}  // namespace
}  // namespace inc
