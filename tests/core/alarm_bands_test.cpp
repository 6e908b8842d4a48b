// The band edits' texts at start-up and the rule that turns the six texts into the bounds.
#include <gtest/gtest.h>

#include "core/alarm/alarm_bands.h"
#include "test_support.h"

namespace inc {
namespace {

const NumberFormat kComma(',');

TEST(BandEditTexts, DefaultsShowWithTheSeparator) {
  const BandTexts comma = bandEditTexts(AlarmBands{}, kComma);
  EXPECT_EQ(comma, (BandTexts{"39,0", "35,0", "39,0", "35,0", "90", "30"}));
  const BandTexts point = bandEditTexts(AlarmBands{}, NumberFormat('.'));
  EXPECT_EQ(point[EditT1H], "39.0");
  EXPECT_EQ(point[EditT3L], "30");
}

TEST(BandEditTexts, PatternHasTwoIntegerDigitsAndOneDecimal) {
  struct Case {
    int tenths;
    const char* text;
  } cases[] = {{390, "39,0"}, {50, "05,0"}, {1000, "100,0"}, {5, "00,5"}, {0, "00,0"}, {-15, "-01,5"}};
  for (const auto& c : cases) {
    AlarmBands b;
    b.T2Low = c.tenths;
    EXPECT_EQ(bandEditTexts(b, kComma)[EditT2L], c.text) << c.tenths;
  }
  AlarmBands b;
  b.HmHigh = 100;
  EXPECT_EQ(bandEditTexts(b, kComma)[EditT3H], "100");
}

TEST(ParseBandTexts, TextsBecomeBoundsAndTheFirstFailureStopsSilently) {
  struct Case {
    const char* name;
    BandTexts texts;
    AlarmBands expected;
  };
  const AlarmBands before{1, 2, 3, 4, 5, 6};
  const Case cases[] = {
      {"all convert", {"39,0", "35,5", "38.5", "05,0", "90", "30"}, {390, 355, 385, 50, 90, 30}},
      {"floor of ten times", {"39,05", "0,09", "-1,01", "4,1", "0", "100"}, {390, 0, -11, 41, 0, 100}},
      {"emptied T1H keeps all six", {"", "35,0", "38,0", "36,0", "80", "20"}, before},
      {"T2L fails: T1 bounds taken, rest kept", {"37,0", "36,0", "38,0", "x", "80", "20"},
       {370, 360, 380, 4, 5, 6}},
      {"one typed digit", {"3", "35,0", "39,0", "35,0", "90", "30"}, {30, 350, 390, 350, 90, 30}},
      {"humidity needs an integer", {"37,0", "36,0", "38,0", "35,0", "8,5", "20"},
       {370, 360, 380, 350, 5, 6}},
      {"does not fit an int", {"999999999999", "35,0", "38,0", "35,0", "90", "30"}, before},
      {"humidity too large", {"37,0", "36,0", "38,0", "35,0", "90", "99999999999"},
       {370, 360, 380, 350, 90, 6}},
  };
  for (const auto& c : cases) {
    AlarmBands b = before;
    parseBandTexts(c.texts, b, kComma);
    EXPECT_EQ(b.T1High, c.expected.T1High) << c.name;
    EXPECT_EQ(b.T1Low, c.expected.T1Low) << c.name;
    EXPECT_EQ(b.T2High, c.expected.T2High) << c.name;
    EXPECT_EQ(b.T2Low, c.expected.T2Low) << c.name;
    EXPECT_EQ(b.HmHigh, c.expected.HmHigh) << c.name;
    EXPECT_EQ(b.HmLow, c.expected.HmLow) << c.name;
  }
}

TEST(ParseBandTexts, EveryOneDecimalTemperatureGivesItsExactTenths) {
  // Ten times a decimal fraction is not always exact in binary; the floor must still land on
  // the tenths the operator typed, over the whole range the exit check allows.
  for (int tenths = 0; tenths <= 500; ++tenths) {
    const BandTexts texts{kComma.fixed(tenths / 10.0, 1, 1), "0", "0", "0", "0", "0"};
    AlarmBands b;
    parseBandTexts(texts, b, kComma);
    ASSERT_EQ(b.T1High, tenths) << texts[0];
  }
}

TEST(StationBands, StartUpTextsGiveBackTheBoundsAndReachTheDecoder) {
  test::StationRig rig;
  AlarmBands stored{375, 350, 390, 350, 60, 30};
  BandTexts texts = bandEditTexts(stored, kComma);
  rig.station.EditT1HChange(texts);
  EXPECT_EQ(rig.station.bands.T1High, 375);
  EXPECT_EQ(rig.station.bands.HmHigh, 60);
  rig.feed(test::exampleFrame());  // T1 37.5 is on the upper bound
  EXPECT_EQ(rig.station.latches.T1AlarmLatch, 1);
  EXPECT_EQ(rig.station.latches.HmAlarmLatch, 0);
}

}  // namespace
}  // namespace inc
