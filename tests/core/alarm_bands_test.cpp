// The band edits' texts at start-up, the rule that turns the six texts into the bounds, what the
// edits take from the keyboard, moving on with Enter, and the checks when the focus leaves them.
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
  // The value is in tenths: 5 is padded to 00,5 and 50 to 05,0, while 1000 simply grows to 100,0.
  // For -15 the sign stands in front of the padded digits.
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
  // Six different values, so that a bound the parser left alone can be told from one it wrote.
  const AlarmBands before{1, 2, 3, 4, 5, 6};
  // Texts are converted in edit order and each bound is stored at once, with no rollback: an x in
  // T2L leaves three new bounds and keeps 4, 5, 6, although the humidity texts are fine.
  // Temperatures become the floor of ten times the value, so -1,01 gives -11 and 0,09 gives 0.
  // Either separator is read, as 38.5 shows under a comma format. A number too large for an int
  // fails like an empty text.
  const Case cases[] = {
      {"all convert", {"39,0", "35,5", "38.5", "05,0", "90", "30"}, {390, 355, 385, 50, 90, 30}},
      {"floor of ten times", {"39,05", "0,09", "-1,01", "4,1", "0", "100"}, {390, 0, -11, 41, 0, 100}},
      {"emptied T1H keeps all six", {"", "35,0", "38,0", "36,0", "80", "20"}, before},
      {"T2L fails: T1 bounds taken, rest kept",
       {"37,0", "36,0", "38,0", "x", "80", "20"},
       {370, 360, 380, 4, 5, 6}},
      {"one typed digit", {"3", "35,0", "39,0", "35,0", "90", "30"}, {30, 350, 390, 350, 90, 30}},
      {"humidity needs an integer",
       {"37,0", "36,0", "38,0", "35,0", "8,5", "20"},
       {370, 360, 380, 350, 5, 6}},
      {"does not fit an int", {"999999999999", "35,0", "38,0", "35,0", "90", "30"}, before},
      {"humidity too large",
       {"37,0", "36,0", "38,0", "35,0", "90", "99999999999"},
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
  // The bounds have to be in place before the frame is fed. Under the default upper bound of 39,0
  // the reading of 37.5 would not latch; here it equals the bound of 375 tenths and does, so the
  // comparison includes the bound.
  rig.station.applyBandTexts(texts);
  EXPECT_EQ(rig.station.bands().T1High, 375);
  EXPECT_EQ(rig.station.bands().HmHigh, 60);
  rig.feed(test::exampleFrame());  // T1 37.5 is on the upper bound
  EXPECT_EQ(rig.station.latches().T1AlarmLatch, 1);
  EXPECT_EQ(rig.station.latches().HmAlarmLatch, 0);
}

// ---------- key filters ----------

struct KeyCase {
  const char* name;
  char32_t typed;
  const char* text;
  bool selection;
  char separator;
  char32_t taken;  // kDiscarded: the key is dropped
};

TEST(BandKeyPress, TemperatureEditsTakeDigitsOneSeparatorAndOneDecimal) {
  // A key is refused when the second-to-last character is the separator, because one decimal is
  // already there: 39,0 blocks, but 39 and 39, do not. So 39,, can be typed, and such a text is
  // left to the exit check. Backspace and typing over a selection are exempt. Positions count
  // characters, not bytes: in ,я the comma is second to last although я takes two bytes in UTF-8.
  // Point and comma both come back as the configured separator.
  const KeyCase cases[] = {
      {"digit", U'5', "39", false, ',', U'5'},
      {"point becomes the comma", U'.', "39", false, ',', U','},
      {"comma", U',', "39", false, ',', U','},
      {"letter", U'a', "39", false, ',', kDiscarded},
      {"minus", U'-', "", false, ',', kDiscarded},
      {"blank", U' ', "39", false, ',', kDiscarded},
      {"Cyrillic letter", U'б', "39", false, ',', kDiscarded},
      {"digit after comma and digit", U'5', "39,0", false, ',', kDiscarded},
      {"same with a selection", U'5', "39,0", true, ',', U'5'},
      {"backspace after comma and digit", kBackspace, "39,0", false, ',', kBackspace},
      {"comma after comma and digit", U',', "39,0", false, ',', kDiscarded},
      {"point after comma and digit", U'.', "39,0", false, ',', kDiscarded},
      {"one character is too short to block", U'1', ",", false, ',', U'1'},
      {"two characters can block", U'0', ",5", false, ',', kDiscarded},
      {"a trailing comma is not stopped", U'9', "39,", false, ',', U'9'},
      {"nor a second comma", U',', "39,", false, ',', U','},
      {"multi-byte last character", U'5', ",я", false, ',', kDiscarded},
      {"multi-byte second-to-last character", U'5', "я5", false, ',', U'5'},
      {"point separator: comma becomes point", U',', "39", false, '.', U'.'},
      {"point separator blocks after point and digit", U'5', "39.0", false, '.', kDiscarded},
      {"point separator: a comma is no separator", U'5', "39,0", false, '.', U'5'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(temperatureKeyPress(c.typed, c.text, c.selection, c.separator), c.taken) << c.name;
}

TEST(BandKeyPress, HumidityEditsTakeDigitsAndBackspaceOnly) {
  // The filter sees only the key and not the text, so it cannot limit the length; 100 can be typed
  // and is caught when the focus leaves.
  const std::pair<char32_t, char32_t> cases[] = {
      {U'5', U'5'},       {U'0', U'0'},       {U'9', U'9'},       {kBackspace, kBackspace},
      {U'.', kDiscarded}, {U',', kDiscarded}, {U'-', kDiscarded}, {U'x', kDiscarded}};
  for (const auto& [typed, taken] : cases)
    EXPECT_EQ(humidityKeyPress(typed), taken) << static_cast<std::uint32_t>(typed);
}

TEST(BandKeyPress, EnterMovesOnInEditOrderAndWrapsToTheFirst) {
  EXPECT_EQ(nextBandEdit(std::nullopt), EditT1H);
  const std::pair<BandEdit, BandEdit> steps[] = {{EditT1H, EditT1L}, {EditT1L, EditT2H}, {EditT2H, EditT2L},
                                                 {EditT2L, EditT3H}, {EditT3H, EditT3L}, {EditT3L, EditT1H}};
  for (const auto& [from, to] : steps) EXPECT_EQ(nextBandEdit(from), to) << from;
}

TEST(BandKeyPress, SelectingTheLastDigitAndTypingGivesTheNewBound) {
  // "39,0": a digit at the end is refused; the last digit selected, a 5 replaces it.
  test::StationRig rig;
  BandTexts texts = bandEditTexts(AlarmBands{}, kComma);
  EXPECT_EQ(temperatureKeyPress(U'5', texts[EditT1H], false, ','), kDiscarded);
  ASSERT_EQ(temperatureKeyPress(U'5', texts[EditT1H], true, ','), U'5');
  // The filter only returns the character; the text that results from the key is written here by
  // hand.
  texts[EditT1H] = "39,5";
  rig.station.applyBandTexts(texts);
  EXPECT_EQ(rig.station.bands().T1High, 395);
}

// ---------- exit checks ----------

struct ExitCase {
  // Becomes part of the test's name, so it must be unique within its instantiation and hold only
  // letters, digits and underscores.
  const char* name;
  BandEdit edit;
  const char* text;                   // the edit's text when the focus leaves it
  std::vector<std::string> sets;      // the texts the check puts in, in order
  std::vector<std::string> messages;  // the message boxes, in order
  int bound;                          // the edit's bound afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase; otherwise the parameter would be printed as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class BandExitTest : public ::testing::TestWithParam<ExitCase> {};

// An empty text is set to 0, then completed to 0,0, giving bound 0. 999 becomes 999,0, is reported
// in that form and reset to 0,0. 39,55 is reported but stays, and its bound is the floor of 395.5,
// which is 395. 35,, does not convert, so the default 350 survives.
TEST_P(BandExitTest, TextsMessagesAndBound) {
  const ExitCase& c = GetParam();
  test::StationRig rig;
  BandTexts texts = bandEditTexts(AlarmBands{}, kComma);
  texts[c.edit] = c.text;
  // Whether or not the edited text converts, the other bounds end at their defaults: their texts
  // are the default ones, and a parse that stops early keeps what the fresh station holds.
  rig.station.applyBandTexts(texts);  // as typing left it
  if (isTemperatureEdit(c.edit)) {
    rig.station.checkTemperatureBand(c.edit, texts);
  } else {
    rig.station.checkHumidityBand(c.edit, texts);
  }
  std::vector<std::string> sets;
  for (const auto& [edit, text] : rig.display.bandTextSets) {
    EXPECT_EQ(edit, c.edit);
    sets.push_back(text);
  }
  EXPECT_EQ(sets, c.sets);
  EXPECT_EQ(rig.dialogs.messages, c.messages);
  EXPECT_EQ(boundOf(rig.station.bands(), c.edit), c.bound);
  // The other bounds are the defaults still.
  for (std::size_t e = 0; e < kBandEditCount; ++e) {
    if (e == c.edit) continue;
    EXPECT_EQ(boundOf(rig.station.bands(), BandEdit(e)), boundOf(AlarmBands{}, BandEdit(e)));
  }
}

// The message quotes the text as the edit holds it when the box opens, so 999 is quoted as 999,0.
// The limit is spelled 50.0 with a point under either separator.
const auto kOutOfRange = [](const char* t) { return std::string("Не в диапазоне (0..50.0)  \"") + t + "\""; };
const auto kNoNumber = [](const char* t) { return std::string("Неверное число  \"") + t + "\""; };

INSTANTIATE_TEST_SUITE_P(
    Temperature, BandExitTest,
    // clang-format off
    ::testing::Values(
        ExitCase{"WellFormedStaysAsItIs", EditT1H, "39,0", {}, {}, 390},
        ExitCase{"EmptiedBecomesZero", EditT1L, "", {"0", "0,0"}, {}, 0},
        ExitCase{"LoneCommaBecomesZero", EditT1L, ",", {"0", "0,0"}, {}, 0},
        ExitCase{"LeadingCommaGetsAZero", EditT2L, ",5", {"0,5"}, {}, 5},
        ExitCase{"WholeDegreesGetADecimal", EditT2H, "7", {"7,0"}, {}, 70},
        ExitCase{"LeadingZeroesPass", EditT2L, "05,0", {}, {}, 50},
        ExitCase{"FiftyPasses", EditT1H, "50,0", {}, {}, 500},
        ExitCase{"AboveFiftyIsToldAndZeroed", EditT1H, "50,1", {"0,0"}, {kOutOfRange("50,1")}, 0},
        ExitCase{"ThreeDigitsTooHigh", EditT2H, "999", {"999,0", "0,0"}, {kOutOfRange("999,0")}, 0},
        ExitCase{"TrailingCommaIsNoNumber", EditT1H, "39,", {}, {kNoNumber("39,")}, 390},
        ExitCase{"TwoDecimalsIsNoNumber", EditT1H, "39,55", {}, {kNoNumber("39,55")}, 395},
        ExitCase{"TwoCommasKeepTheBoundBefore", EditT1L, "35,,", {}, {kNoNumber("35,,")}, 350},
        // What the change rule made of a text that is no number of tenths is still held to the
        // range: 99,0 as an upper bound would silence the T1 alarm.
        ExitCase{"NoNumberAboveFiftyIsZeroed", EditT1H, "99,", {"0,0"},
                 {kNoNumber("99,"), kOutOfRange("99,")}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    Humidity, BandExitTest,
    ::testing::Values(
        ExitCase{"NinetyNinePasses", EditT3H, "99", {}, {}, 99},
        ExitCase{"HundredIsToldAndFifty", EditT3H, "100", {"50"}, {"Не в диапазоне (0..99)  \"100\""}, 50},
        ExitCase{"LowerBoundToo", EditT3L, "250", {"50"}, {"Не в диапазоне (0..99)  \"250\""}, 50},
        ExitCase{"EmptiedIsLeftSilently", EditT3L, "", {}, {}, 30},
        ExitCase{"ZeroPasses", EditT3L, "0", {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandExit, RangeMessageComesBeforeTheTextIsReset) {
  // The box is modal: while it is up the decoder keeps comparing with what the text says.
  struct BoundAtMessage final : Dialogs {
    // Station takes the dialogs when it is built and the dialogs need the station, so the pointer
    // is filled in afterwards, before a check can open a box.
    const Station* station = nullptr;
    std::vector<int> bounds;
    void showMessage(std::string_view) override { bounds.push_back(station->bands().T1High); }
  } dialogs;
  VectorReadingLog log;
  test::FakeClock clock;
  Station station({.log = &log, .clock = &clock, .dialogs = &dialogs}, kComma);
  dialogs.station = &station;
  BandTexts texts = bandEditTexts(AlarmBands{}, kComma);
  texts[EditT1H] = "50,1";
  station.applyBandTexts(texts);
  station.checkTemperatureBand(EditT1H, texts);
  // Exactly one box, opened while the bound was still the out-of-range 501; the reset to 0 comes
  // after showMessage returns.
  EXPECT_EQ(dialogs.bounds, std::vector<int>{501});
  EXPECT_EQ(station.bands().T1High, 0);
}

TEST(BandExit, PointSeparatorWorksWithThePoint) {
  VectorReadingLog log;
  test::FakeClock clock;
  test::RecordingDisplay display;
  test::RecordingDialogs dialogs;
  const NumberFormat point('.');
  Station station({.log = &log, .clock = &clock, .display = &display, .dialogs = &dialogs}, point);
  BandTexts texts = bandEditTexts(AlarmBands{}, point);
  station.checkTemperatureBand(EditT1H, texts);  // "39.0" as start-up shows it
  EXPECT_TRUE(display.bandTextSets.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  // applyBandTexts is not called in this test, so the bound of 70 below comes from the check
  // itself.
  texts[EditT2H] = "7";
  station.checkTemperatureBand(EditT2H, texts);
  ASSERT_EQ(display.bandTextSets.size(), 1u);
  EXPECT_EQ(display.bandTextSets[0].second, "7.0");
  EXPECT_EQ(station.bands().T2High, 70);
  texts[EditT2H] = "50.1";
  station.checkTemperatureBand(EditT2H, texts);
  EXPECT_EQ(display.bandTextSets.back().second, "0.0");
  // The list covers all three checks, so this also shows that completing 7 to 7.0 was silent.
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Не в диапазоне (0..50.0)  \"50.1\""});
}

}  // namespace
}  // namespace inc
