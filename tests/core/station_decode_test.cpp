// The decoder as the serial path drives it: bytes in, reading lines, slots, panels and
// latches out.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace inc {
namespace {

using test::StationRig;
using test::telemetryFrame;

// Follows one frame to every place it reaches: the log line, slot 0 of each value array, the
// panels and the text waiting to be saved. The slot index equals the index of the log line, which
// is why everything here is read at 0.
TEST(Decode, ExampleReadingEverywhereItGoes) {
  StationRig rig;
  rig.feed(test::exampleFrame());
  ASSERT_EQ(rig.log.lineCount(), 1u);
  EXPECT_EQ(rig.log.line(0),
            "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки");
  const auto& v = rig.station.values();
  EXPECT_DOUBLE_EQ(v.T1Values[0], 37.5);
  EXPECT_DOUBLE_EQ(v.T2Values[0], 37.4);
  EXPECT_DOUBLE_EQ(v.T3Values[0], 25.1);
  EXPECT_EQ(v.HmValues[0], 55);
  EXPECT_EQ(v.OutFlagValues[0], 1);  // water heating (output 2) is on
  EXPECT_EQ(rig.display.t1, "37,5°C");
  EXPECT_EQ(rig.display.t2, "37,4°C");
  EXPECT_EQ(rig.display.t3hm, "25,1°C\r\n55%");
  // Pending text carries its line break in front of each line, not after it, so it can be appended
  // to a file that ends without one.
  EXPECT_EQ(rig.station.pendingLogText(), "\r\n" + rig.log.line(0));
  EXPECT_TRUE(rig.log.modified());
  // One line: the whole-log scroll bar is left alone.
  EXPECT_EQ(rig.display.scrollMax, -1);
}

// `count` is the raw reading in sixteenths of a degree, and `stored` is the slot value expected
// from it. `lineStart` is compared only as a prefix, so a case may stop after T1 or go on to T2,
// which is fed the same count.
struct RoundingCase {
  const char* name;
  unsigned count;
  bool round;
  double stored;
  std::string lineStart, panel;
};

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingTest, T1CountToValueLineAndPanel) {
  const auto& c = GetParam();
  StationRig rig;
  // Has to come before the frame is fed, because the option takes effect while the reading is
  // decoded.
  test::changeOptions(rig.station, [&](Options& o) { o.RoundTemperatures = c.round; });
  rig.feed(telemetryFrame(0, 0, c.count, c.count, 0, 0));
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[0], c.stored);
  EXPECT_EQ(rig.log.line(0).substr(0, c.lineStart.size()), c.lineStart);
  EXPECT_EQ(rig.display.t1, c.panel);
}

// Rounded counts become whole tenths by (5 * count + 2) / 8 in integer division: 601 gives 3007 /
// 8 = 375, or 37.5, while 602 gives 3012 / 8 = 376, or 37.6. Unrounded counts are divided by 16
// exactly, so 593 gives 37.0625. The log line keeps a fixed number of decimals (one or four),
// whereas the panel drops trailing zeros.
INSTANTIATE_TEST_SUITE_P(
    Counts, RoundingTest,
    ::testing::Values(RoundingCase{"Count600", 600, true, 37.5, "T1=37,5  T2=37,5  ", "37,5°C"},
                      RoundingCase{"Count601RoundsDown", 601, true, 37.5, "T1=37,5  ", "37,5°C"},
                      RoundingCase{"Count602", 602, true, 37.6, "T1=37,6  ", "37,6°C"},
                      RoundingCase{"Count608Whole", 608, true, 38, "T1=38,0  ", "38°C"},
                      RoundingCase{"Count600Exact", 600, false, 37.5, "T1=37,5000  T2=37,5000  ", "37,5°C"},
                      RoundingCase{"Count593Exact", 593, false, 37.0625, "T1=37,0625  ", "37,0625°C"},
                      RoundingCase{"MaxCount", 65535, false, 4095.9375, "T1=4095,9375  ", "4095,9375°C"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0x12 sets bits 1 and 4, outputs 2 and 5. Water heating looks at output 2 and stores 1; humidity
// looks at output 4, which is off, and stores 0. The tray word comes from output 5 whatever the
// choice is.
TEST(Decode, OutputChoiceDecidesTheFlagSlot) {
  for (auto [choice, expected] :
       {std::pair{OutputChoice::WaterHeating, 1}, std::pair{OutputChoice::Humidity, 0}}) {
    StationRig rig;
    test::chooseOutput(rig.station, choice);
    rig.feed(telemetryFrame(0, 0x12, 600, 600, 250, 50));  // outputs 2 and 5
    EXPECT_EQ(rig.station.values().OutFlagValues[0], expected);
    EXPECT_NE(rig.log.line(0).find("_Лотки"), std::string::npos);
  }
  StationRig rig;
  test::chooseOutput(rig.station, OutputChoice::Humidity);
  rig.feed(telemetryFrame(0, 0x08, 600, 600, 250, 50));  // output 4 only
  EXPECT_EQ(rig.station.values().OutFlagValues[0], 1);
}

// The low five status bits supply five words, and the tray word comes from the outputs byte
// instead (0x20, output 6). It is placed before the final alarm word, so the line does not simply
// list the status words and then the trays.
TEST(Decode, StatusByte1FGivesAllFiveWordsInOrder) {
  StationRig rig;
  rig.feed(telemetryFrame(0x1F, 0x20, 600, 600, 250, 50));
  const std::string line = rig.log.line(0);
  EXPECT_EQ(line.substr(line.find("10:15:30")),
            "10:15:30_Охлаждение_Проветривание_СнижениеВлажности_Авар.Охлаждение_Лотки_АВАРИЯ!");
}

// `round` selects whether the limits are compared with rounded tenths or with the exact value; the
// two latch fields are the expected states after a single reading.
struct LatchCase {
  const char* name;
  bool round;
  unsigned t1Count;
  std::uint8_t hm;
  int t1Latch, hmLatch;
};

class LatchTest : public ::testing::TestWithParam<LatchCase> {};

TEST_P(LatchTest, BandEdgesLatch) {
  const auto& c = GetParam();
  StationRig rig;  // bands 350..390 tenths, humidity 30..90
  test::changeOptions(rig.station, [&](Options& o) { o.RoundTemperatures = c.round; });
  // T2 gets count 600, or 37.5 degrees, well inside its band, so a T2 latch could only come from
  // mixing up the channels.
  rig.feed(telemetryFrame(0, 0, c.t1Count, 600, 250, c.hm));
  EXPECT_EQ(rig.station.latches().T1AlarmLatch, c.t1Latch);
  EXPECT_EQ(rig.station.latches().T2AlarmLatch, 0);
  EXPECT_EQ(rig.station.latches().HmAlarmLatch, c.hmLatch);
}

// The band edges themselves latch. Rounded, 624 gives 3122 / 8 = 390 and 560 gives 2802 / 8 = 350,
// both on an edge, while 562 gives 2812 / 8 = 351 and stays inside. Unrounded, 624 / 16 is exactly
// 39.0 and latches, but 623 / 16 = 38.9375 does not. Humidity follows the same rule at 30 and 90.
INSTANTIATE_TEST_SUITE_P(Bands, LatchTest,
                         ::testing::Values(LatchCase{"Upper390Latches", true, 624, 50, 1, 0},
                                           LatchCase{"Just389Stays", true, 623, 50, 0,
                                                     0},  // (5*623+2)/8 = 389
                                           LatchCase{"Lower350Latches", true, 560, 50, 1, 0},
                                           LatchCase{"Just351Stays", true, 562, 50, 0, 0},
                                           LatchCase{"ExactUpperLatches", false, 624, 50, 1, 0},
                                           LatchCase{"Exact389_375Stays", false, 623, 50, 0, 0},
                                           LatchCase{"HumidityAtUpper", true, 600, 90, 0, 1},
                                           LatchCase{"HumidityAtLower", true, 600, 30, 0, 1},
                                           LatchCase{"HumidityInside", true, 600, 89, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decode, LatchStaysSetWhenLaterReadingsAreInside) {
  StationRig rig;
  // 700 / 16 = 43.75 degrees, above the upper limit of 39; the next reading of 37.5 must not undo
  // the latch.
  rig.feed(telemetryFrame(0, 0, 700, 600, 250, 50));
  rig.feed(telemetryFrame(0, 0, 600, 600, 250, 50));
  EXPECT_EQ(rig.station.latches().T1AlarmLatch, 1);
}

TEST(Decode, SecondLineMovesTheScrollBar) {
  StationRig rig;
  rig.feed(test::exampleFrame());
  rig.feed(test::exampleFrame());
  // Both values are the index of the last line, so two lines give 1.
  EXPECT_EQ(rig.display.scrollMax, 1);
  EXPECT_EQ(rig.display.scrollPos, 1);
}

TEST(Decode, PeriodicSaveOffKeepsPendingTextEmpty) {
  StationRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = 0; });
  rig.feed(test::exampleFrame());
  EXPECT_TRUE(rig.station.pendingLogText().empty());
  EXPECT_EQ(rig.log.lineCount(), 1u);
}

TEST(Decode, ParameterAndUnknownKindsLeaveTheLogAlone) {
  StationRig rig;
  rig.feed(ControllerSimulator({}).parameterPacket());
  rig.feed(encodeFrame(std::vector<std::uint8_t>(10, 0)));  // kind 12
  EXPECT_EQ(rig.log.lineCount(), 0u);
  // The parameter packet is still processed although it adds no line: its word 3 is available from
  // params().
  EXPECT_EQ(rig.station.params().words[3], 600);
}

// The order of the steps shows here: the slots are filled first, then the panels, and the log line
// is added last. A throw from the T1 panel therefore leaves the humidity slot written and the log
// empty, and it ends as a status text instead of escaping from feed().
TEST(Decode, FailureInAPanelIsReportedAndEarlierStepsStay) {
  StationRig rig;
  rig.display.throwOnT1 = true;
  rig.feed(test::exampleFrame());
  EXPECT_EQ(rig.display.status, "Ошибка в обработке принятых данных!");
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_EQ(rig.station.values().HmValues[0], 55);  // written before the failure
}

TEST(Decode, HundredThousandthLineClearsTheLogAndKeepsSlots) {
  StationRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.SaveIntervalMinutes = 0; });
  // Filler goes straight into the log, bypassing the station, so it fills indexes 0 to 99998
  // without touching any slot.
  for (std::size_t i = 0; i < Station::kMaxLines - 1; ++i) rig.log.append("filler");
  // A marker in a slot that no reading in this test writes; it shows that clearing the log does
  // not clear the slots.
  rig.values->T1Values[1] = 11.0;
  rig.feed(telemetryFrame(0, 0, 600, 600, 250, 42));  // line 99999
  EXPECT_EQ(rig.log.lineCount(), 0u);
  EXPECT_EQ(rig.station.values().HmValues[99999], 42);
  rig.feed(telemetryFrame(0, 0, 608, 600, 250, 43));  // line 0 again
  EXPECT_EQ(rig.log.lineCount(), 1u);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[0], 38.0);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[1], 11.0);  // older slots untouched
}

// The next line index is 100005, past the last slot at 99999. The slot write has to be skipped
// without raising the decoding error, hence the check for an empty status.
TEST(Decode, ReadingBeyondTheSlotsGetsALineButNoSlot) {
  StationRig rig;
  std::vector<std::string> lines(Station::kMaxLines + 5, "x");
  rig.log.replaceAll(lines, false);
  rig.feed(test::exampleFrame());
  EXPECT_EQ(rig.log.lineCount(), 0u);  // appended, then the capacity rule cleared the log
  EXPECT_EQ(rig.display.status, "");
}

TEST(Receive, EveryBatchRestartsTheWatchdogAndClearsTheNoDataLatch) {
  StationRig rig;
  rig.latch({0, 0, 0, 1});
  // Only the differences count, so any timer calls made while the rig was set up do not matter.
  const int stops = rig.timers.stops, starts = rig.timers.starts;
  rig.feed({0x00, 0x01});  // no frame at all
  EXPECT_EQ(rig.timers.stops, stops + 1);
  EXPECT_EQ(rig.timers.starts, starts + 1);
  EXPECT_TRUE(rig.timers.running);
  EXPECT_EQ(rig.station.latches().NoDataLatch, 0);
}

TEST(Receive, TwoFramesInOneBatchGiveTwoLines) {
  StationRig rig;
  auto bytes = telemetryFrame(0, 0, 600, 600, 250, 50);
  const auto second = telemetryFrame(0, 0, 608, 600, 250, 51);
  bytes.insert(bytes.end(), second.begin(), second.end());
  rig.feed(bytes);
  ASSERT_EQ(rig.log.lineCount(), 2u);
  EXPECT_EQ(get_HM(rig.log.line(0)), "50");
  EXPECT_EQ(get_HM(rig.log.line(1)), "51");
}

TEST(Receive, MismatchBalloonAfterThreeInARow) {
  StationRig rig;
  auto bad = test::exampleFrame();
  // One flipped bit is enough to make the frame's checksum fail.
  bad[3] ^= 0x40;
  rig.feed(bad);
  rig.feed(bad);
  rig.feed(test::exampleFrame());  // an accepted frame resets the count
  rig.feed(bad);
  rig.feed(bad);
  EXPECT_TRUE(rig.display.balloons.empty());
  rig.feed(bad);
  ASSERT_EQ(rig.display.balloons.size(), 1u);
  EXPECT_EQ(rig.display.balloons[0].title, "Ошибка в данных!");
  EXPECT_EQ(rig.display.balloons[0].text, "Три раза подряд не совпала контрольная сумма.");
  EXPECT_EQ(rig.display.balloons[0].seconds, 20);
  // The balloon starts a new count: the 4th and 5th bad frame in a row say nothing, the 6th does.
  rig.feed(bad);
  rig.feed(bad);
  EXPECT_EQ(rig.display.balloons.size(), 1u);
  rig.feed(bad);
  EXPECT_EQ(rig.display.balloons.size(), 2u);
}

TEST(Params, BlockCheckDecidesWhetherWordsAreTaken) {
  StationRig rig;
  auto packet = ControllerSimulator({}).parameterPacket();
  rig.feed(packet);
  EXPECT_EQ(rig.station.params().Lread, "Последнее считывание 14.12.24 10:15:30");
  EXPECT_EQ(rig.display.status, "Последнее считывание настроек 14.12.24 10:15:30");
  // A negative value shows that the words are decoded as signed.
  EXPECT_EQ(rig.station.params().words[0], -8);

  // Another block with a wrong check byte (and a frame CRC that fits it).
  auto words = ControllerSimulator::defaultParameterWords();
  words[3] = 0;  // would change if the block were taken
  auto data = encodeParameters(words);
  // Changed before encodeFrame() runs, so the frame is accepted and it is the block's own check
  // that refuses the words.
  data[51] ^= 0x01;
  // Emptied so that the last check can tell that a refused block writes no status text; only Lread
  // reports it.
  rig.display.status.clear();
  // A different day separates the new Lread text from the one left by the accepted block.
  rig.clock.t.day = 15;
  rig.feed(encodeFrame(data));
  EXPECT_EQ(rig.station.params().Lread, "Неудачная попытка считывания. Ошибка контрольной суммы 15.12.24");
  EXPECT_EQ(rig.station.params().words[3], 600);
  EXPECT_EQ(rig.display.status, "");
}

}  // namespace
}  // namespace inc
