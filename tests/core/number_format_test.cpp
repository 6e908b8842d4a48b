/*
 * Checks how numbers become text and how text becomes numbers again. Tables of cases pin the exact
 * text for fixed and shortest output and the value, or refusal, for parsing. Fixed output is also
 * swept over a large generated set of values and compared with a slow digit-by-digit reference
 * kept here. The tests share no state: each builds its own formatter from a decimal separator, so
 * they can run in any order.
 */
#include "core/text/number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace inc {
namespace {

using test::caseName;

// Names a case by its value. `%g` keeps six significant digits, so 37.0625 stays whole. The value
// alone would not be unique, as 37.0625 appears with both 4 and 3 decimals, so the suite appends
// the expected text; gtest needs distinct names.
std::string numberName(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return caseName(text);
}

// `intDigits` is a minimum, not a limit: 5.5 with 2 is padded to "05,5", while 1234.5 with 2 keeps
// its four digits. The minus sign does not count towards it, so -0.9375 gives "-00,938".
struct FixedCase {
  double value;
  int intDigits, decimals;
  char sep;
  std::string text;
};

class FixedFormatTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedFormatTest, Pattern) {
  const auto& c = GetParam();
  EXPECT_EQ(NumberFormat(c.sep).fixed(c.value, c.intDigits, c.decimals), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FixedFormatTest,
    ::testing::Values(FixedCase{5.5, 2, 1, ',', "05,5"}, FixedCase{37.0625, 2, 4, ',', "37,0625"},
                      FixedCase{37.5, 2, 4, '.', "37.5000"}, FixedCase{100, 2, 1, ',', "100,0"},
                      FixedCase{0.5, 2, 1, ',', "00,5"}, FixedCase{-0.5, 1, 3, ',', "-0,500"},
                      FixedCase{-15.0 / 16, 2, 3, ',', "-00,938"}, FixedCase{0.0, 2, 3, ',', "00,000"},
                      FixedCase{-0.0, 2, 1, ',', "00,0"},
                      // halves go away from zero, on the decimal digits
                      FixedCase{37.0625, 2, 3, ',', "37,063"}, FixedCase{37.25, 2, 1, ',', "37,3"},
                      FixedCase{0.05, 1, 1, ',', "0,1"}, FixedCase{-0.25, 1, 1, ',', "-0,3"},
                      FixedCase{99.96, 2, 1, ',', "100,0"}, FixedCase{-0.04, 2, 1, ',', "00,0"},
                      FixedCase{1234.5, 2, 0, ',', "1235"}),
    [](const auto& info) { return numberName(info.param.value) + "To" + caseName(info.param.text); });

// The rule written out the slow way, from the shortest text that reads back as the value:
// the formatter's quick path for ordinary values must give the same text for every value.
std::string fixedFromShortestText(double value, int minIntDigits, int decimals) {
  // 400 characters hold any finite double in fixed notation, the largest having 309 digits. The
  // sign is left out here and decided after rounding.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  // `to_chars` writes no terminator, so the end of the text comes from `res.ptr`.
  const std::string text(buf, res.ptr);
  const std::size_t point = text.find('.');
  std::string digits = text.substr(0, point);
  std::string frac = point == std::string::npos ? "" : text.substr(point + 1);
  // The first dropped digit alone decides. 2.675 to two decimals rounds up to 2.68 because its
  // shortest text ends in 5, although the stored binary value lies slightly below. This must be
  // read before the resize cuts that digit off.
  const bool roundUp = frac.size() > static_cast<std::size_t>(decimals) && frac[decimals] >= '5';
  frac.resize(static_cast<std::size_t>(decimals), '0');
  // Integer and decimal digits are joined so that a carry can cross the point. 99.96 to one
  // decimal becomes "999", the carry turns it into "000", and a leading 1 makes "1000", which is
  // split again as "100.0".
  digits += frac;
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) ++digits[i];
    else digits.insert(digits.begin(), '1');
  }
  // Splitting from the right stays correct when the carry has made the number one digit longer.
  std::string intPart = digits.substr(0, digits.size() - frac.size());
  std::string out;
  // The sign depends on the rounded digits: -0.04 to one decimal leaves only zeros and loses its
  // minus, as does -0.0.
  if (std::signbit(value) && digits.find_first_not_of('0') != std::string::npos) out += '-';
  for (int i = static_cast<int>(intPart.size()); i < minIntDigits; ++i) out += '0';
  out += intPart;
  if (decimals > 0) {
    out += '.';
    out += digits.substr(digits.size() - frac.size());
  }
  return out;
}

TEST(FixedFormat, SameAsTheShortestTextRoundedForEveryKindOfValue) {
  const NumberFormat format('.');
  std::vector<double> values;
  for (int count = -2000; count < 65536; ++count) values.push_back(count / 16.0);  // sensor counts
  for (int tenths = -1000; tenths < 2000; ++tenths) values.push_back(tenths / 10.0);
  for (int k = 0; k < 20000; ++k) values.push_back(k * 0.001 + k * 1e-7);  // more decimals than six
  unsigned seed = 7;
  for (int k = 0; k < 20000; ++k) {
    // Unsigned wraparound is well defined and the seed is fixed, so each run tests the same
    // values. The shift stays between 0 and 30, which spreads the magnitudes widely.
    seed = seed * 1103515245u + 12345u;
    values.push_back(static_cast<double>(seed) / (1u << (seed % 31)) - 1000.0);
  }
  for (double v : {0.05, 0.15, 0.25, 0.35, 2.675, 1.005, 999999999.5, 1e9, 1e-7, 123456.789015, -0.0})
    values.push_back(v);
  int differing = 0;
  for (double v : values) {
    for (int decimals : {0, 1, 2, 3, 4}) {
      const std::string expected = fixedFromShortestText(v, 2, decimals);
      // `differing` grows only on a mismatch, because `&&` stops early. The first nine are printed
      // and the rest only counted, so a broken formatter does not flood the output over some
      // 550,000 comparisons.
      if (format.fixed(v, 2, decimals) != expected && ++differing < 10)
        ADD_FAILURE() << v << " to " << decimals << ": " << format.fixed(v, 2, decimals) << " not " << expected;
    }
  }
  EXPECT_EQ(differing, 0);
}

struct ShortestCase {
  double value;
  std::string text;
};

class ShortestFormatTest : public ::testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestFormatTest, NoTrailingZeros) {
  EXPECT_EQ(NumberFormat(',').shortest(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, ShortestFormatTest,
                         ::testing::Values(ShortestCase{38, "38"}, ShortestCase{37.5, "37,5"},
                                           ShortestCase{374 / 10.0, "37,4"}, ShortestCase{37.0625, "37,0625"},
                                           ShortestCase{4095.9375, "4095,9375"}, ShortestCase{0, "0"}),
                         [](const auto& info) { return caseName(info.param.text); });

struct ParseCase {
  std::string text;
  std::optional<double> value;
};

class ParseDoubleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDoubleTest, BothMarksAccepted) {
  // Each text is read by both formatters: the separator chosen for output must not restrict what
  // is accepted as input. `nullopt` means the whole text is refused, so "12x" must not yield 12.
  for (char sep : {',', '.'}) EXPECT_EQ(NumberFormat(sep).parseDouble(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDoubleTest,
                         ::testing::Values(ParseCase{"38,0", 38.0}, ParseCase{"38.5", 38.5},
                                           ParseCase{" -0,5 ", -0.5}, ParseCase{"+2", 2.0},
                                           ParseCase{"7", 7.0}, ParseCase{"", std::nullopt},
                                           ParseCase{"abc", std::nullopt}, ParseCase{"1,2,3", std::nullopt},
                                           ParseCase{"1.2.3", std::nullopt}, ParseCase{"12x", std::nullopt}),
                         [](const auto& info) { return caseName(info.param.text); });

// Blanks around the number and one leading sign are accepted, but "5,5" is refused as a whole, not
// cut to 5.
TEST(ParseDecimalInt, SignsBlanksAndGarbage) {
  EXPECT_EQ(parseDecimalInt("55"), 55);
  EXPECT_EQ(parseDecimalInt(" -7 "), -7);
  EXPECT_EQ(parseDecimalInt("+3"), 3);
  EXPECT_EQ(parseDecimalInt("5,5"), std::nullopt);
  EXPECT_EQ(parseDecimalInt(""), std::nullopt);
}

}  // namespace
}  // namespace inc
