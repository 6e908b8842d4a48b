// The alarm signalling driven tick by tick: blinking panels, balloons, taskbar flashes, the
// repeated sound, the enables that mask it, the resets, and TimeSound.
#include <gtest/gtest.h>

#include <climits>

#include "core/alarm/alarm_signals.h"
#include "core/station/station_settings.h"
#include "test_support.h"

namespace inc {
namespace {

using test::StationRig;

constexpr const char* kT1 = "Температура T1";  // Latin T in both titles
constexpr const char* kT2 = "Температура T2";
constexpr const char* kHm = "Влажность";

// Panel1, Panel2, Panel3 as three letters: R red, N normal.
std::string panels(const test::RecordingDisplay& d) {
  std::string s;
  // A colour other than Red reads as N. The letters follow panel order, so "NRN" means Panel2, the
  // T2 panel, is red.
  for (ValuePanel p : {ValuePanel::Panel1, ValuePanel::Panel2, ValuePanel::Panel3})
    s += d.panels.at(p) == PanelColor::Red ? 'R' : 'N';
  return s;
}

// Serves both as what a tick showed and as the expected row in BlinkCase. The flashes are those of
// one tick, not a running total.
struct Tick {
  std::string panels;
  std::vector<std::string> balloonTitles;
  int flashes;
};

// What one tick shows.
Tick tick(StationRig& rig) {
  // The recording display collects across ticks, so the balloons are emptied and the flash count
  // is taken as a difference. The panel colours are read as they stand afterwards, so a panel the
  // tick does not touch shows its earlier colour.
  rig.display.balloons.clear();
  const int flashesBefore = rig.display.flashes;
  rig.station.alarmTick();
  Tick t{panels(rig.display), {}, rig.display.flashes - flashesBefore};
  for (const auto& b : rig.display.balloons) t.balloonTitles.push_back(b.title);
  return t;
}

// Used for latches and for their enabling options alike, so that a table row can set the two side
// by side. The no-data latch is not part of it.
struct LatchState {
  bool t1, t2, hm;
};

struct BlinkCase {
  const char* name;
  LatchState latched, enabled;
  std::vector<Tick> ticks;  // from the first tick on
};

void PrintTo(const BlinkCase& c, std::ostream* os) { *os << c.name; }

// Sets the three latches directly, without frames, and keeps the no-data latch at 0. The options
// are written in full as well, so a case does not depend on their defaults.
void setUp(StationRig& rig, LatchState latched, LatchState enabled) {
  rig.latch({latched.t1, latched.t2, latched.hm, 0});
  test::changeOptions(rig.station, [&](Options& o) {
    o.T1AlarmEnabled = enabled.t1;
    o.T2AlarmEnabled = enabled.t2;
    o.HmAlarmEnabled = enabled.hm;
  });
}

class BlinkTest : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(BlinkTest, PanelsBalloonsAndFlashesTickByTick) {
  const BlinkCase& c = GetParam();
  StationRig rig;
  setUp(rig, c.latched, c.enabled);
  // The ticks run on one rig, because the blink phase carries over from one tick to the next.
  // Messages count ticks from 1.
  for (std::size_t i = 0; i < c.ticks.size(); ++i) {
    const Tick t = tick(rig);
    EXPECT_EQ(t.panels, c.ticks[i].panels) << "tick " << i + 1;
    EXPECT_EQ(t.balloonTitles, c.ticks[i].balloonTitles) << "tick " << i + 1;
    EXPECT_EQ(t.flashes, c.ticks[i].flashes) << "tick " << i + 1;
  }
}

constexpr LatchState kAll{true, true, true};
constexpr LatchState kNone{false, false, false};

// In a signalled row the odd ticks are red and the even ones normal, while the balloon is shown on
// both. The taskbar flashes on red ticks, once however many alarms are latched: a humidity latch
// silences the flash of T2, and a T2 latch that of T1. With humidity latched but switched off, T2
// therefore blinks with 0 flashes, since the latch that silences it is not signalled itself.
// Panels and balloons are not suppressed this way.
INSTANTIATE_TEST_SUITE_P(
    Alarm, BlinkTest,
    // clang-format off
    ::testing::Values(
        BlinkCase{"NothingLatchedStaysNormal", kNone, kAll,
                  {{"NNN", {}, 0}, {"NNN", {}, 0}}},
        BlinkCase{"T1AloneBlinksAndFlashesEveryRedPhase", {true, false, false}, kAll,
                  {{"RNN", {kT1}, 1}, {"NNN", {kT1}, 0}, {"RNN", {kT1}, 1}, {"NNN", {kT1}, 0}}},
        BlinkCase{"HumidityAloneBlinksPanel3", {false, false, true}, kAll,
                  {{"NNR", {kHm}, 1}, {"NNN", {kHm}, 0}}},
        BlinkCase{"AllThreeFlashOnceAndT1BalloonComesLast", kAll, kAll,
                  {{"RRR", {kHm, kT2, kT1}, 1}, {"NNN", {kHm, kT2, kT1}, 0}, {"RRR", {kHm, kT2, kT1}, 1}}},
        BlinkCase{"T1AndT2FlashOnceFromT2", {true, true, false}, kAll,
                  {{"RRN", {kT2, kT1}, 1}, {"NNN", {kT2, kT1}, 0}}},
        BlinkCase{"LatchWithItsOptionOffIsNotSignalled", {true, false, false}, {false, true, true},
                  {{"NNN", {}, 0}, {"NNN", {}, 0}}},
        // The suppression looks at the latches, not at their options.
        BlinkCase{"HumidityOffStillQuietensT2", {false, true, true}, {true, true, false},
                  {{"NRN", {kT2}, 0}, {"NNN", {kT2}, 0}, {"NRN", {kT2}, 0}}},
        BlinkCase{"T2OffStillQuietensT1", {true, true, false}, {true, false, true},
                  {{"RNN", {kT1}, 0}, {"NNN", {kT1}, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AlarmTick, BalloonTextIconTimeAndEveryTick) {
  StationRig rig;
  rig.latch({0, 1, 0, 0});
  // Three ticks cover a red, a normal and again a red phase, so three balloons show that the
  // balloon does not follow the blinking.
  for (int i = 0; i < 3; ++i) rig.station.alarmTick();
  ASSERT_EQ(rig.display.balloons.size(), 3u);
  for (const auto& b : rig.display.balloons) {
    EXPECT_EQ(b.title, kT2);
    EXPECT_EQ(b.text, "За пределами допустимых значений!");
    EXPECT_EQ(b.seconds, 10);
  }
}

// The latch, not the latest reading, drives the signals: one frame out of the band sets it, and
// the two good frames after it do not clear it.
TEST(AlarmTick, ReadingsBackInsideTheBandKeepItGoingUntilTheReset) {
  StationRig rig;
  rig.feed(test::telemetryFrame(0, 0, 640, 600, 251, 55));  // T1 40,0: above 39,0
  rig.feed(test::exampleFrame());                           // inside again
  rig.feed(test::exampleFrame());
  ASSERT_EQ(rig.station.latches().T1AlarmLatch, 1);
  EXPECT_EQ(tick(rig).panels, "RNN");
  // Sound ticks are placed between the panel ticks to show that the two are independent: the
  // panels still go red, normal, red, and each sound tick plays once.
  rig.station.alarmSoundTick();
  EXPECT_EQ(tick(rig).panels, "NNN");
  rig.station.alarmSoundTick();
  EXPECT_EQ(tick(rig).panels, "RNN");
  EXPECT_EQ(rig.sound.played.size(), 2u);

  rig.station.resetAlarms();  // "Сброс тревоги"
  EXPECT_EQ(panels(rig.display), "RNN") << "the colour is left to the next tick";
  const Tick after = tick(rig);
  EXPECT_EQ(after.panels, "NNN");
  EXPECT_TRUE(after.balloonTitles.empty());
  rig.station.alarmSoundTick();
  // Still the two sounds from before the reset, so the sound tick after it played nothing.
  EXPECT_EQ(rig.sound.played.size(), 2u);

  // A reset does not prevent the next alarm.
  rig.feed(test::telemetryFrame(0, 0, 640, 600, 251, 55));
  EXPECT_EQ(tick(rig).panels, "RNN");
}

// An option masks the signal but does not stop latching: the reading of 95 latches while humidity
// is switched off, and shows once the option is on. The last part repeats this with a reset in
// between, after which there is nothing left to show.
TEST(AlarmTick, AnOptionSwitchedOnSignalsAnOldLatchUnlessResetInBetween) {
  StationRig rig;
  test::changeOptions(rig.station, [&](Options& o) { o.HmAlarmEnabled = false; });
  rig.feed(test::telemetryFrame(0, 0, 600, 600, 251, 95));  // humidity 95: above 90
  EXPECT_EQ(tick(rig).panels, "NNN");
  test::changeOptions(rig.station, [&](Options& o) { o.HmAlarmEnabled = true; });
  // Red at once, although a masked tick went before: that tick did not use up the red phase.
  EXPECT_EQ(tick(rig).panels, "NNR");
  test::changeOptions(rig.station, [&](Options& o) { o.HmAlarmEnabled = false; });
  EXPECT_EQ(tick(rig).panels, "NNN");
  rig.station.resetAlarm(ValuePanel::Panel3);
  test::changeOptions(rig.station, [&](Options& o) { o.HmAlarmEnabled = true; });
  EXPECT_EQ(tick(rig).panels, "NNN");
}

// ---------- resets ----------

TEST(AlarmReset, EachPanelClearsItsOwnLatch) {
  struct Case {
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*reset)(Station&);
    // The latches expected after the reset, in the order T1, T2, humidity, no data.
    AlarmLatches left;
  } cases[] = {
      {[](Station& s) { s.resetAlarm(ValuePanel::Panel1); }, {0, 1, 1, 1}},
      {[](Station& s) { s.resetAlarm(ValuePanel::Panel2); }, {1, 0, 1, 1}},
      {[](Station& s) { s.resetAlarm(ValuePanel::Panel3); }, {1, 1, 0, 1}},
      {[](Station& s) { s.resetAlarm(ValuePanel::Panel3); }, {1, 1, 0, 1}},
      {[](Station& s) { s.resetAlarms(); }, {0, 0, 0, 1}},  // the no-data latch stays
  };
  int i = 0;
  for (const auto& c : cases) {
    // A new rig for each case with all four latches set, so that a reset clearing too much shows
    // as well as one clearing too little.
    StationRig rig;
    rig.latch({1, 1, 1, 1});
    c.reset(rig.station);
    const AlarmLatches& l = rig.station.latches();
    // The fields are tied together so that one comparison covers all four latches.
    EXPECT_EQ(std::tie(l.T1AlarmLatch, l.T2AlarmLatch, l.HmAlarmLatch, l.NoDataLatch),
              std::tie(c.left.T1AlarmLatch, c.left.T2AlarmLatch, c.left.HmAlarmLatch, c.left.NoDataLatch))
        << "case " << i++;
  }
}

// ---------- sound ----------

struct SoundCase {
  const char* name;
  AlarmLatches latches;
  LatchState enabled;
  // The option for the no-data sound, separate from the three in enabled.
  bool noDataSound;
  bool plays;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundTest, PlaysTheAlarmSoundWhileAnyLatchIsSignalled) {
  const SoundCase& c = GetParam();
  StationRig rig;
  rig.latch(c.latches);
  test::changeOptions(rig.station, [&](Options& o) {
    o.T1AlarmEnabled = c.enabled.t1;
    o.T2AlarmEnabled = c.enabled.t2;
    o.HmAlarmEnabled = c.enabled.hm;
    o.NoDataSoundEnabled = c.noDataSound;
    o.AlarmSoundName = "C:\\Звуки\\тревога.wav";
  });
  // Two sound ticks, because the sound repeats while the alarm lasts: a case that plays expects
  // the name twice, a quiet one an empty list.
  rig.station.alarmSoundTick();
  rig.station.alarmSoundTick();
  const std::vector<std::string> expected =
      c.plays ? std::vector<std::string>(2, "C:\\Звуки\\тревога.wav") : std::vector<std::string>{};
  EXPECT_EQ(rig.sound.played, expected);  // the name as it is, every time
}

// The no-data latch answers to its own sound option alone: it plays with the three alarm options
// off, and stays silent with them on when its own is off. In "OneOfTwoEnabled" T1 and T2 are
// latched and T2 alone is enabled, which is enough for one sound per tick.
INSTANTIATE_TEST_SUITE_P(
    Alarm, SoundTest,
    ::testing::Values(SoundCase{"Quiet", {0, 0, 0, 0}, kAll, true, false},
                      SoundCase{"T1", {1, 0, 0, 0}, kAll, false, true},
                      SoundCase{"T2", {0, 1, 0, 0}, kAll, false, true},
                      SoundCase{"Humidity", {0, 0, 1, 0}, kAll, false, true},
                      SoundCase{"LatchedButAllOptionsOff", {1, 1, 1, 0}, kNone, false, false},
                      SoundCase{"OneOfTwoEnabled", {1, 1, 0, 0}, {false, true, false}, false, true},
                      SoundCase{"NoData", {0, 0, 0, 1}, kNone, true, true},
                      SoundCase{"NoDataWithItsSoundOff", {0, 0, 0, 1}, kAll, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlarmSound, ResetWhileDataAreMissingLeavesTheNoDataSound) {
  StationRig rig;
  // Both options are set before the frame and the no-data tick, so the missing data can latch and
  // be heard.
  test::changeOptions(rig.station, [](Options& o) { o.NoDataAlarmEnabled = o.NoDataSoundEnabled = true; });
  rig.feed(test::telemetryFrame(0, 0, 640, 600, 251, 55));
  rig.station.noDataTick();  // then the controller falls silent
  rig.station.resetAlarms();
  EXPECT_EQ(rig.station.latches().T1AlarmLatch, 0);
  rig.station.alarmSoundTick();
  // The T1 latch is already 0 here, so this one sound can come only from the no-data latch, which
  // resetAlarms leaves set.
  EXPECT_EQ(rig.sound.played.size(), 1u);
  EXPECT_EQ(tick(rig).panels, "NNN");  // nothing blinks for missing data
  rig.feed(test::exampleFrame());      // bytes again: the no-data latch clears
  rig.station.alarmSoundTick();
  EXPECT_EQ(rig.sound.played.size(), 1u);
}

TEST(AlarmSound, TimeSoundSetsTheSoundTimersInterval) {
  // The one table of seconds to milliseconds; the settings dialog's tests check only that its
  // field reaches the timer.
  const std::pair<int, int> cases[] = {{3, 3000}, {1, 1000},    {99, 99000},       {0, 0},
                                       {-5, 0},   {INT_MIN, 0}, {INT_MAX, INT_MAX}};
  for (const auto& [seconds, ms] : cases) {
    // Negative seconds give 0, and a product too large for int is held at INT_MAX instead of
    // overflowing.
    EXPECT_EQ(alarmSoundIntervalMs(seconds), ms) << seconds;
    StationRig rig;
    rig.station.setTimeSound(seconds);
    // The seconds are kept as given, even -5 or INT_MIN; just the timer's interval is limited.
    EXPECT_EQ(rig.station.timeSound(), seconds);
    EXPECT_EQ(rig.timers.alarmSoundIntervals, std::vector<int>{ms}) << seconds;
  }
}

TEST(AlarmSound, StartUpTakesTimeSoundFromTheSettings) {
  StationRig rig;
  Settings s;
  s.Alarm.TimeSound = 7;
  applySettings(s, rig.station);
  // Comparing the whole list also shows that applying the settings set the interval exactly once.
  // The second application adds to the same list, hence back() below.
  EXPECT_EQ(rig.timers.alarmSoundIntervals, std::vector<int>{7000});
  s.Alarm.TimeSound = 0;  // only an edited file holds it: no sound, panels still blink
  applySettings(s, rig.station);
  EXPECT_EQ(rig.timers.alarmSoundIntervals.back(), 0);
  rig.latch({1, 0, 0, 0});
  EXPECT_EQ(tick(rig).panels, "RNN");
}

}  // namespace
}  // namespace inc
