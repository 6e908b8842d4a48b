// The parameter window's 23 rows: which word each edit shows, its text by the row's rule, the
// configuration key and the label caption.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/link/telemetry.h"
#include "core/params/controller_params.h"

namespace inc {
namespace {

// `word` is the raw signed 16-bit value as the controller holds it; the rule decides its scale,
// padding and suffix.
struct RuleCase {
  ParamRule rule;
  std::int16_t word;
  const char* comma;
  const char* point;
};

TEST(ParamFormat, EveryRuleWithBothSeparators) {
  using R = ParamRule;
  // Sixteenths divides by 16 and shows at least two integer digits and three decimals: 600 / 16 =
  // 37.5 gives "37,500", and -1 / 16 = -0.0625 rounds to "-00,063". SmallSixteenths differs only
  // in needing one integer digit. Tenths drops the last digit without rounding, so 125 gives "12"
  // and -9 gives "0" with no minus. TwoDigitPercent pads the number, not the sign: -5 gives
  // "-05%". The extremes 32767 and -32768 guard against overflow when a word is negated or scaled.
  const RuleCase cases[] = {
      {R::Sixteenths, 600, "37,500", "37.500"},
      {R::Sixteenths, 0, "00,000", "00.000"},
      {R::Sixteenths, 8, "00,500", "00.500"},
      {R::Sixteenths, 601, "37,563", "37.563"},  // 37.5625: the half away from zero
      {R::Sixteenths, -1, "-00,063", "-00.063"},
      {R::Sixteenths, 1600, "100,000", "100.000"},
      {R::Sixteenths, 32767, "2047,938", "2047.938"},
      {R::Sixteenths, -32768, "-2048,000", "-2048.000"},
      {R::SmallSixteenths, -8, "-0,500", "-0.500"},
      {R::SmallSixteenths, 0, "0,000", "0.000"},
      {R::SmallSixteenths, 24, "1,500", "1.500"},
      {R::Tenths, 125, "12", "12"},
      {R::Tenths, -15, "-1", "-1"},  // truncation toward zero
      {R::Tenths, 9, "0", "0"},
      {R::Tenths, -9, "0", "0"},
      {R::Tenths, -32768, "-3276", "-3276"},
      {R::TwoDigitPercent, 5, "05%", "05%"},
      {R::TwoDigitPercent, 0, "00%", "00%"},
      {R::TwoDigitPercent, 12, "12%", "12%"},
      {R::TwoDigitPercent, 150, "150%", "150%"},
      {R::TwoDigitPercent, -5, "-05%", "-05%"},
      {R::Percent, 55, "55%", "55%"},
      {R::Percent, 0, "0%", "0%"},
      {R::Percent, -3, "-3%", "-3%"},
      {R::Plain, 0, "0", "0"},
      {R::Plain, -32768, "-32768", "-32768"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatParam(c.rule, c.word, NumberFormat(',')), c.comma)
        << static_cast<int>(c.rule) << " " << c.word;
    EXPECT_EQ(formatParam(c.rule, c.word, NumberFormat('.')), c.point)
        << static_cast<int>(c.rule) << " " << c.word;
  }
}

// Ties one window row to its place in the parameter block. `word` is an index into the block and
// does not follow the window order: the first row shows word 3, while words 0 to 2, the
// corrections, come last.
struct RowCase {
  const char* edit;
  std::size_t word;
  const char* key;
  std::int16_t value;
  const char* text;      // with the value above
  const char* zeroText;  // with an all-zero block
  const char* caption;
};

// The window top to bottom, with the examples of the controller's documentation.
const RowCase kRows[] = {
    {"EdPorog", 3, "porog", 600, "37,500", "00,000", "\"Уct\" - установка температуры регулятора ."},
    {"EdRaz", 4, "DeltaT", 8, "00,500", "00,000",
     "\"РАЗ\" - допустимая разница температур между 1 и 2 датчиком."},
    {"EdRazGist", 5, "DeltaTGist", 2, "00,125", "00,000",
     "\"Р.Гс\" - гистерезис включения для параметра\"РАЗ\"."},
    {"EdAlarmT", 6, "AlarmT", 640, "40,000", "00,000", "\"АВР\" температура аварии"},
    {"Ed_K_P", 21, "P_Koef", 100, "100", "0", "\"П\" - пропорциональный коэффициент."},
    {"Ed_K_I", 22, "I_Koef", -3, "-3", "0", "\"И\" - интегральный коэффициент."},
    {"Ed_K_D", 23, "D_Koef", 7, "7", "0", "\"Д\"- дифференциальный коэффициент."},
    {"EdVlag", 7, "vlagnost", 55, "55%", "0%", "\"ВLA\" - устанавливается нужная влажность в процентах."},
    {"Ed_VL_ton", 10, "TimeOnVlagnost", 125, "12", "0",
     "\"t.on\" - время включенного состояния вывода \"ВЛАЖНОСТЬ\" в сек."},
    {"Ed_VL_toff", 11, "TimePauseVlagnost", -15, "-1", "0",
     "\"t.oF\" - время выключенного состояния вывода \"ВЛАЖНОСТЬ\" в сек."},
    {"Ed_VL_Pre", 17, "VlagnostDownFan", 0, "0%", "0%",
     "\"ПРЕ\" - сброс влажности с помощью вывода \"АВР.ОЛАЖДЕНИЕ\" в %."},
    {"Ed_VL_Hab", 18, "VlagnostHabor", 10, "10%", "0%", "\"НАБ.\" Ускорение набора влажности в %."},
    {"EdPodogrevVoda", 19, "TPorogNagrevVoda", 544, "34,000", "00,000",
     "\"ПОd\"-температура подогрева воды, для быстрого набора влажности."},
    {"Ed_DHT", 20, "Dht22", 1, "1", "0", "\"dht\" - выбор типа датчика влажности. \"0\"-DHT11, \"1\"-DHT22."},
    {"Ed_timLotokPause", 8, "time_lotok_pause", 120, "120", "0",
     "\"d.oF\" - время паузы между движением лотков в минутах."},
    {"Ed_ProvOn", 12, "TimeOnProvetrivanie", 30, "30", "0",
     "\"П.on\" -время проветривания, задается в секундах."},
    {"Ed_ProvOFF", 13, "TimePauseProvetrivanie", 60, "60", "0",
     "\"П.oF\" - пауза между проветриванием, задается в минутах."},
    {"Ed_OhlagOn", 14, "TimeOnOhlagdenie", 5, "5", "0", "\"O.on\" - время охлаждения, задается в минутах."},
    {"Ed_OhlagOFF", 15, "TimePauseOhlagdenie", 24, "24", "0",
     "\"О.oF\" - пауза между охлаждением, задается в часах."},
    {"Ed_OhlagActif", 16, "TemperatureOhlagdenie", 600, "37,500", "00,000",
     "\"О.t`\" - Температура активного охлаждения."},
    {"Ed_Corr1", 0, "correction_ds0", -8, "-0,500", "0,000", "Коррекция датчика DS0."},
    {"Ed_Corr2", 1, "correction_ds1", 16, "1,000", "0,000", "Коррекция датчика DS1."},
    {"Ed_Corr3", 2, "correction_ds2", 5, "05%", "00%", "Коррекция влажности."},
};

TEST(ParamRows, TheWindowTopToBottom) {
  // The loop below runs to the size of `kParamRows` but also indexes `kRows`, so unequal tables
  // must end the test here.
  ASSERT_EQ(kParamRows.size(), std::size(kRows));
  ControllerParams params;
  params.words[9] = 1234;  // kept, never shown
  // Values are stored by word index, whereas `paramTexts` returns them by row. A row pointing at
  // the wrong word would therefore show another row's value.
  for (const auto& r : kRows) params.words[r.word] = r.value;
  const auto texts = paramTexts(params, NumberFormat(','));
  // A default-constructed block is all zeros, and its texts reveal the rule of each row even where
  // the sample value is ambiguous: "00,000", "0,000", "0%", "00%" and "0" differ.
  const auto zeroTexts = paramTexts(ControllerParams{}, NumberFormat(','));
  for (std::size_t i = 0; i < kParamRows.size(); ++i) {
    const ParamRow& row = kParamRows[i];
    const RowCase& want = kRows[i];
    SCOPED_TRACE(want.edit);
    EXPECT_EQ(row.edit, want.edit);
    EXPECT_EQ(row.word, want.word);
    // The key is reached through the row's word, so this checks the row and the key table
    // together: `EdPorog` leads to word 3 and on to "porog".
    EXPECT_EQ(ControllerParams::kWordKeys[row.word], want.key);
    EXPECT_EQ(row.caption, want.caption);
    EXPECT_EQ(texts[i], want.text);
    EXPECT_EQ(zeroTexts[i], want.zeroText);
  }
}

// Follows a block along the receiving path: encoded, decoded, taken into the parameters with a
// time, then formatted. Words 3 and 11 come out in rows 0 and 9, and row 20 shows word 0, which
// was left at zero.
TEST(ParamRows, FromAReceivedBlock) {
  ParameterWords words{};
  words[3] = 600;
  words[11] = -15;
  ControllerParams params;
  // Without a successful `take` the texts would not come from the received words, so the test
  // stops here on failure.
  ASSERT_TRUE(params.take(decodeParameters(encodeParameters(words)), LocalDateTime{2024, 12, 14, 10, 15, 30}));
  const auto texts = paramTexts(params, NumberFormat(','));
  EXPECT_EQ(texts[0], "37,500");  // "Уct"
  EXPECT_EQ(texts[9], "-1");      // "t.oF"
  EXPECT_EQ(texts[20], "0,000");
}

TEST(ParamRows, EveryWordButTheTrayOnTimeIsShownOnce) {
  // A multiset keeps repeats, so a word shown by two rows counts as 2 and fails; a plain set would
  // hide it. Word 9 must count 0, though it still has a configuration key.
  std::multiset<std::size_t> shown;
  for (const ParamRow& row : kParamRows) shown.insert(row.word);
  for (std::size_t w = 0; w < ControllerParams::kWords; ++w)
    EXPECT_EQ(shown.count(w), w == 9 ? 0u : 1u) << "word " << w;
  EXPECT_EQ(ControllerParams::kWordKeys[9], "time_lotok_on");
}

TEST(ParamRows, FiveLabelsCarryHints) {
  // Gathers the distinct label names found in the rows, which must be exactly the four listed. Two
  // rows naming the same label would merge into one entry here. The text in `kLastReadHint` is
  // compared separately, outside the row table.
  std::set<std::string_view> labels;
  for (const ParamRow& row : kParamRows) {
    // A label name and its hint text come as a pair: both filled or both empty. A hint without a
    // label, or a label without a hint, fails and names the row's edit.
    EXPECT_EQ(row.hintLabel.empty(), row.hint.empty()) << row.edit;
    if (!row.hintLabel.empty()) labels.insert(row.hintLabel);
  }
  EXPECT_EQ(labels,
            (std::set<std::string_view>{"Lbvlagpre", "LbVlagHabor", "LbPodogrevVoda", "LbActivCooling"}));
  EXPECT_EQ(kLastReadHint,
            "Что бы  прочитать данные с регулятора, нужно на регуляторе зайти в настройки,\n"
            "по выходу данные будут переданы в это окно. ");
}

}  // namespace
}  // namespace inc
