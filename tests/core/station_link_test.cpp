// Start/Stop and the no-data watchdog, with a serial link that opens or refuses as told.
#include <gtest/gtest.h>

#include "test_support.h"

namespace inc {
namespace {

using test::FakeSerialLink;

using LinkRig = test::StationRig;

// A refused open leaves the station not listening, with both a balloon and a status text.
TEST(StartStop, PortThatDoesNotExistStaysClosedAndIsNamed) {
  LinkRig rig;
  rig.link.exists = false;
  rig.station.startListening();
  test::expectPortRefused(rig.display, "COM3");
  EXPECT_FALSE(rig.link.isOpen());
  // The balloon's words are fixed; the status line adds the reason the port gave.
  EXPECT_EQ(rig.display.status, "Не могу открыть порт: COM3 — No such file or directory");
}

TEST(StartStop, EveryClickStartsTheRingAtIndexZero) {
  LinkRig rig;
  // Moves the write position off zero before the first start; otherwise the check after it would
  // pass without any reset.
  rig.station.receive(std::vector<std::uint8_t>(40, 0x11));
  rig.station.startListening();
  EXPECT_TRUE(rig.link.isOpen());
  EXPECT_EQ(rig.station.receiver().writePosition(), 0);
  rig.station.receive(std::vector<std::uint8_t>(7, 0x22));
  rig.station.stopListening();
  EXPECT_FALSE(rig.link.isOpen());
  EXPECT_EQ(rig.station.receiver().writePosition(), 0);
  rig.station.startListening();  // again
  rig.station.receive(test::exampleFrame());
  // 0xEF is the first byte of the frame, so finding it at index 0 proves that the frame was
  // written from the start of the ring.
  EXPECT_EQ(rig.station.receiver().ring()[0], 0xEF);
  // The caption names what the next click will do, so it reads "Стоп" while the station is
  // listening.
  EXPECT_EQ(rig.display.captions, (std::vector<std::string>{"Стоп", "Старт", "Стоп"}));
  EXPECT_TRUE(rig.display.balloons.empty());
}

// Repeated calls must not reopen the port or set the caption again: `opens` stays at 1, and each
// real change adds exactly one caption.
TEST(StartStop, StartWhileListeningAndStopWhileNotChangeNothing) {
  LinkRig rig;
  rig.station.stopListening();
  EXPECT_TRUE(rig.display.captions.empty());
  rig.station.startListening();
  EXPECT_TRUE(rig.station.listening());
  rig.station.startListening();
  EXPECT_EQ(rig.link.opens, 1);
  EXPECT_EQ(rig.display.captions, (std::vector<std::string>{"Стоп"}));
  rig.station.stopListening();
  rig.station.stopListening();
  EXPECT_FALSE(rig.station.listening());
  EXPECT_EQ(rig.display.captions, (std::vector<std::string>{"Стоп", "Старт"}));
}

// The link closed an open port that failed (unplugged adapter): the station keeps listening.
struct LostPort : ::testing::Test {
  // Every test on this fixture begins after the loss: one successful open, nine bytes received,
  // then the port reported lost while the device is still absent.
  LinkRig rig;
  void SetUp() override {
    rig.station.startListening();
    rig.station.receive(std::vector<std::uint8_t>(9, 0x33));
    // Both flags matter: `opened` makes the link report itself closed, and `exists` makes later
    // attempts fail. They are set before portLost() so that the station sees the port already
    // gone.
    rig.link.opened = rig.link.exists = false;  // the device went away
    rig.station.portLost();
  }
};

TEST_F(LostPort, IsToldOnceAndTriedAgainEveryFiveSecondsUnderStop) {
  ASSERT_EQ(rig.display.balloons.size(), 1u);
  EXPECT_EQ(rig.display.balloons[0].title, "Внимание!");
  EXPECT_EQ(rig.display.balloons[0].text, "Не могу открыть порт: COM3");
  EXPECT_EQ(rig.display.captions.back(), "Стоп");
  EXPECT_EQ(rig.timers.reconnectMs, 5000);
  EXPECT_EQ(rig.station.receiver().writePosition(), 0);
  // Failed attempts are silent and leave the timer running, without starting it again.
  for (int i = 0; i < 3; ++i) rig.station.reconnectTick();
  rig.station.portLost();  // a late second report of the same loss
  EXPECT_EQ(rig.display.balloons.size(), 1u);
  // One open from SetUp() and three from the ticks. portLost() itself makes no attempt, and
  // neither does the repeated report.
  EXPECT_EQ(rig.link.opens, 4);
  EXPECT_EQ(rig.timers.reconnectMs, 5000);
  EXPECT_EQ(rig.timers.reconnectStarts, 1);
}

// The first tick fails because the device is still away; the second succeeds, which ends the retry
// timer and empties the ring. Success is not announced, so the balloon count stays at 1.
TEST_F(LostPort, ReopensWithAFreshRingAndStopsTrying) {
  rig.station.reconnectTick();
  rig.link.exists = true;
  rig.station.receive(std::vector<std::uint8_t>(5, 0x44));  // stale bytes in the ring
  rig.station.reconnectTick();
  EXPECT_TRUE(rig.link.isOpen());
  EXPECT_FALSE(rig.timers.reconnectMs);
  EXPECT_FALSE(rig.station.reopening());
  EXPECT_EQ(rig.station.receiver().writePosition(), 0);
  EXPECT_EQ(rig.display.captions.back(), "Стоп");
  EXPECT_EQ(rig.display.balloons.size(), 1u);
  // Losing it again later is a new loss, told again.
  rig.link.opened = false;
  rig.station.portLost();
  EXPECT_EQ(rig.display.balloons.size(), 2u);
}

// Stop has to work while the port is closed but being retried. It cancels the timer and the retry
// state, so the next start opens the port directly instead of waiting for a tick.
TEST_F(LostPort, StopEndsTheTryingAndTheNextStartOpensAtOnce) {
  rig.station.stopListening();
  EXPECT_FALSE(rig.timers.reconnectMs);
  EXPECT_EQ(rig.display.captions.back(), "Старт");
  const int opens = rig.link.opens;
  rig.station.reconnectTick();  // a tick already queued does nothing
  EXPECT_EQ(rig.link.opens, opens);
  rig.link.exists = true;
  rig.station.startListening();
  EXPECT_TRUE(rig.link.isOpen());
  EXPECT_EQ(rig.display.captions.back(), "Стоп");
}

// Retrying is only for a port that had been open. A refused first start returns to the "Старт"
// caption and leaves no timer behind.
TEST(StartStop, APortThatNeverOpenedIsNotRetried) {
  LinkRig rig;
  rig.link.exists = false;
  rig.station.startListening();
  EXPECT_FALSE(rig.timers.reconnectMs);
  EXPECT_EQ(rig.display.captions.back(), "Старт");
}

// `portOpen` decides whether listening is started before the tick, and `latch` is the expected
// NoDataLatch after it.
struct WatchdogCase {
  const char* name;
  bool alarm, sound, portOpen;
  const char* text;  // nullptr: no balloon
  int latch;
};

class WatchdogTest : public ::testing::TestWithParam<WatchdogCase> {};

TEST_P(WatchdogTest, TickWithoutData) {
  const auto& c = GetParam();
  LinkRig rig;
  test::changeOptions(rig.station, [&](Options& o) {
    o.NoDataAlarmEnabled = c.alarm;
    o.NoDataSoundEnabled = c.sound;
  });
  if (c.portOpen) rig.station.startListening();
  // Called directly, so the test needs no real waiting time.
  rig.station.noDataTick();
  if (c.text == nullptr) {
    EXPECT_TRUE(rig.display.balloons.empty());
  } else {
    ASSERT_EQ(rig.display.balloons.size(), 1u);
    EXPECT_EQ(rig.display.balloons[0].title, "Внимание!");
    EXPECT_EQ(rig.display.balloons[0].text, c.text);
    EXPECT_EQ(rig.display.balloons[0].seconds, 10);
  }
  EXPECT_EQ(rig.station.latches().NoDataLatch, c.latch);
}

// The sound option only adds the latch to a warning that is already enabled; by itself it gives
// neither balloon nor latch. With the port closed, the text gains a second part, after a carriage
// return, that names the port.
INSTANTIATE_TEST_SUITE_P(
    Options, WatchdogTest,
    ::testing::Values(WatchdogCase{"PortClosedNamesThePort", true, false, false,
                                   "Нет данных от инкубатора.\rНе открыт ком порт \"COM3\".", 0},
                      WatchdogCase{"PortOpenControllerSilent", true, false, true, "Нет данных от инкубатора.",
                                   0},
                      WatchdogCase{"SoundSetsTheLatch", true, true, true, "Нет данных от инкубатора.", 1},
                      WatchdogCase{"SoundWithoutTheWarningDoesNothing", false, true, true, nullptr, 0},
                      WatchdogCase{"AllOff", false, false, false, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Watchdog, AnyByteClearsTheLatchAgain) {
  LinkRig rig;
  test::changeOptions(rig.station, [](Options& o) { o.NoDataAlarmEnabled = o.NoDataSoundEnabled = true; });
  // The port was never opened here; the latch depends on the two options, not on the state of the
  // link.
  rig.station.noDataTick();
  ASSERT_EQ(rig.station.latches().NoDataLatch, 1);
  // A single byte cannot be a whole frame, so it is the arrival of data that clears the latch, not
  // a decoded reading.
  rig.station.receive(std::vector<std::uint8_t>{0x42});
  EXPECT_EQ(rig.station.latches().NoDataLatch, 0);
}

}  // namespace
}  // namespace inc
