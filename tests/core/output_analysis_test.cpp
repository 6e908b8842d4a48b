// Output event analysis: one algorithm over the table of seven analyses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/analysis/output_analysis.h"
#include "test_support.h"

namespace inc {
namespace {

using Lines = std::vector<std::string>;

// Valid for 0 to 99 only, since each digit is made by adding to '0': 7 gives "07".
std::string twoDigits(int v) {
  const char d[] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10), '\0'};
  return d;
}

// A reading line with the given OUT text at 10:00:ss, humidity and temperatures fixed per line.
std::string at(int second, const std::string& outs, int hm = 50, const std::string& t1 = "37,5") {
  // T1 is written with a comma by default and T2 with a point, so the cases also show that results
  // use the comma whichever mark the reading had: T2=37.4 comes out as "T2=37,4".
  return "T1=" + t1 + "  T2=37.4  T3=25,1  HM=" + std::to_string(hm) + "  OUT=" + outs +
         "  14.12.24 10:00:" + twoDigits(second);
}

// The start of an event line. Date and time are separated by two spaces here but by one in the
// reading, so the expected text can't simply be copied from the input.
std::string stamp(int second) { return "14.12.24  10:00:" + twoDigits(second) + "    "; }

// The result text cut into its lines; every line of it must end with '\n'.
Lines analyze(char code, const Lines& lines) {
  VectorReadingLog log;
  log.replaceAll(lines, false);
  const AnalysisKind* kind = findAnalysis(code);
  EXPECT_NE(kind, nullptr) << code;
  // EXPECT_NE records the failure but lets the function go on, and gtest's ASSERT macros can't be
  // used in a function that returns a value, so a null kind has to be handled before it is
  // dereferenced.
  if (!kind) return {};
  const std::string text = runOutputAnalysis(*kind, log);
  EXPECT_TRUE(text.ends_with('\n')) << text;
  Lines result;
  // Each pass cuts up to the next '\n', so "a\nb\n" gives two lines. Text after the last '\n'
  // would be dropped silently, which is why the ending is checked first.
  for (std::size_t b = 0, e; (e = text.find('\n', b)) != std::string::npos; b = e + 1)
    result.push_back(text.substr(b, e - b));
  return result;
}

// `expected` begins with the header line, followed by one line per event. Comparing whole vectors
// makes a surplus or absent event fail as well as a wrong text.
struct AnalysisCase {
  const char* name;
  char code;
  Lines log;
  Lines expected;
};

class AnalysisTest : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisTest, ResultTextIsExact) {
  const auto& c = GetParam();
  EXPECT_EQ(analyze(c.code, c.log), c.expected);
}

// An event is written only when the watched state changes: on, on, off, off, on gives lines for
// seconds 1, 3 and 5. For the trays, movement and reverse are separate states, so passing from one
// to the other writes a line with no off line between. An empty line leaves the state alone, but
// any other line without the watched character counts as off. Lacking a date and time, such a line
// has its last word in both places: "; a note" gives "note  note", and "abc" after it writes
// nothing because the state is already off.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisTest,
    // clang-format off
    ::testing::Values(
        AnalysisCase{"OnInEveryLineGivesOneLine", 'N',
                     {at(1, "_2______"), at(2, "_2______"), at(3, "_2______")},
                     {"- Включение вывода НАГРЕВ ВОДЫ (2) -",
                      stamp(1) + "Включение  T1=37,5 T2=37,4"}},
        AnalysisCase{"OnOnOffOffOn", 'Z',
                     {at(1, "1_______"), at(2, "1_______"), at(3, "________"), at(4, "________"),
                      at(5, "1_______")},
                     {"- Звуковая сигнализация -", stamp(1) + "Включение",
                      stamp(3) + "_Выключение", stamp(5) + "Включение"}},
        AnalysisCase{"OffLinesBeforeTheFirstOnWriteNothing", 'O',
                     {at(1, "________"), at(2, "______7_"), at(3, "________")},
                     {"- Включение вывода охлаждения -", stamp(2) + "Включение",
                      stamp(3) + "_Выключение"}},
        AnalysisCase{"StillOnAtTheEndHasNoOffLine", 'A',
                     {at(1, "________"), at(2, "_______8")},
                     {"- Включение вывода аварийного реле -", stamp(2) + "Включение"}},
        AnalysisCase{"TraysBothOnIsReverse", 'L', {at(1, "____56__")},
                     {"- Движение лотков -", stamp(1) + "Реверс  "}},
        AnalysisCase{"TraysMovementThenReverseWithoutOff", 'L',
                     {at(1, "_____6__"), at(2, "_____6__"), at(3, "____5___"), at(4, "________")},
                     {"- Движение лотков -", stamp(1) + "Движение", stamp(3) + "Реверс  ",
                      stamp(4) + "_Выключение"}},
        AnalysisCase{"HumidityOffLineCarriesItsOwnHumidity", 'H',
                     {at(1, "___4____", 41), at(2, "___4____", 42), at(3, "________", 63)},
                     {"- Влажность -", stamp(1) + "Увлажнение включено  41%",
                      stamp(3) + "_Выключение  63%"}},
        AnalysisCase{"DifferenceTakesTheTemperaturesOfEachEventLine", 'D',
                     {at(1, "__3_____", 50, "36.5"), at(2, "________", 50, "37,25")},
                     {"- Разность между \u0422" "1 и \u0422" "2 -",
                      stamp(1) + "Включение  T1=36,5 T2=37,4",
                      stamp(2) + "_Выключение  T1=37,25 T2=37,4"}},
        AnalysisCase{"EmptyLineBetweenOnAndOffChangesNothing", 'N',
                     {at(1, "_2______"), "", at(3, "_2______"), "", at(5, "________")},
                     {"- Включение вывода НАГРЕВ ВОДЫ (2) -", stamp(1) + "Включение  T1=37,5 T2=37,4",
                      stamp(5) + "_Выключение  T1=37,5 T2=37,4"}},
        AnalysisCase{"ShortOrMissingOutTextIsOff", 'A',
                     {at(1, "_______8"), "T1=1 T2=2 T3=3 HM=4 OUT=1234567", at(3, "_______8"), "OUT="},
                     {"- Включение вывода аварийного реле -", stamp(1) + "Включение",
                      "OUT=1234567  OUT=1234567    _Выключение", stamp(3) + "Включение",
                      "OUT=  OUT=    _Выключение"}},
        AnalysisCase{"TypedAndCommentLinesAreEvaluated", 'Z',
                     {at(1, "1_______"), "; a note", "abc"},
                     {"- Звуковая сигнализация -", stamp(1) + "Включение",
                      "note  note    _Выключение"}},
        AnalysisCase{"StatusWordsStayWithTheTime", 'N',
                     {"T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки"},
                     {"- Включение вывода НАГРЕВ ВОДЫ (2) -",
                      "14.12.24  10:15:30_Проветривание_Лотки    Включение  T1=37,5 T2=37,4"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Each analysis watches its own OUT character and nothing else.
TEST(Analysis, EveryKindWatchesItsOwnOutput) {
  struct Row {
    char code;
    int output;
    const char* header;
    const char* onWord;
  };
  // 'L' has two rows because it watches two outputs: 5 alone means reverse, 6 alone movement. The
  // reverse word is padded with two spaces to the eight letters of the movement word.
  const Row rows[] = {
      {'L', 5, "- Движение лотков -", "Реверс  "},
      {'L', 6, "- Движение лотков -", "Движение"},
      {'H', 4, "- Влажность -", "Увлажнение включено"},
      {'D', 3, "- Разность между Т1 и Т2 -", "Включение"},
      {'N', 2, "- Включение вывода НАГРЕВ ВОДЫ (2) -", "Включение"},
      {'Z', 1, "- Звуковая сигнализация -", "Включение"},
      {'O', 7, "- Включение вывода охлаждения -", "Включение"},
      {'A', 8, "- Включение вывода аварийного реле -", "Включение"},
  };
  for (const Row& r : rows) {
    // Two opposite patterns: for output 4, `only` is "___4____" and `others` is "123_5678". An
    // analysis that also reacted to a foreign output would already switch on at second 1, and one
    // that missed its own would not switch on at second 2.
    std::string only(8, '_'), others = "12345678";
    only[r.output - 1] = static_cast<char>('0' + r.output);
    others[r.output - 1] = '_';
    if (r.code == 'L') others[4] = others[5] = '_';  // both tray outputs belong to "L"
    const Lines result = analyze(r.code, {at(1, others), at(2, only), at(3, others)});
    // Header, on and off make three lines. ASSERT leaves the test here when the count differs,
    // since the checks below index up to `result[2]`.
    ASSERT_EQ(result.size(), 3u) << r.code << r.output;
    EXPECT_EQ(result[0], r.header);
    // Only the beginning is compared, because some analyses add temperatures or humidity after the
    // word. The lengths are in bytes on both sides, so the Cyrillic letters cause no mismatch.
    EXPECT_EQ(result[1].substr(0, stamp(2).size() + std::string(r.onWord).size()), stamp(2) + r.onWord);
    const std::string off = stamp(3) + "_Выключение";
    EXPECT_EQ(result[2].substr(0, off.size()), off);
  }
}

TEST(Analysis, EmptyLogGivesTheHeaderAlone) {
  // With no readings there is no event, so the result is the header as a single line.
  for (const AnalysisKind& k : analysisKinds()) EXPECT_EQ(analyze(k.code, {}), Lines{k.header});
  EXPECT_EQ(analysisKinds().size(), 7u);
}

TEST(Analysis, OtherCodesSelectNothing) {
  // Codes are case-sensitive: 'l' finds nothing although 'L' exists. The character is printed as a
  // number because '\0' would not show.
  for (char c : {'\0', 'l', 'X', '2'}) EXPECT_EQ(findAnalysis(c), nullptr) << int(c);
}

TEST(Analysis, ResultIsTakenFromTheLogAsItStandsAtTheStart) {
  VectorReadingLog log;
  log.append(at(1, "_2______"));
  const std::string first = runOutputAnalysis(*findAnalysis('N'), log);
  log.append(at(2, "________"));
  // Two line ends are the header and the switch-on. The off reading was appended after the first
  // run, so it must not show up in that text; a new run over the same log picks it up and gives
  // three.
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2);
  const std::string second = runOutputAnalysis(*findAnalysis('N'), log);
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 3);
}

}  // namespace
}  // namespace inc
