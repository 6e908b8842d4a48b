#include "core/text/number_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "test_support.h"

namespace inc {
namespace {

using test::caseName;

std::string numberName(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return caseName(text);
}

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
  for (char sep : {',', '.'}) EXPECT_EQ(NumberFormat(sep).parseDouble(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDoubleTest,
                         ::testing::Values(ParseCase{"38,0", 38.0}, ParseCase{"38.5", 38.5},
                                           ParseCase{" -0,5 ", -0.5}, ParseCase{"+2", 2.0},
                                           ParseCase{"7", 7.0}, ParseCase{"", std::nullopt},
                                           ParseCase{"abc", std::nullopt}, ParseCase{"1,2,3", std::nullopt},
                                           ParseCase{"1.2.3", std::nullopt}, ParseCase{"12x", std::nullopt}),
                         [](const auto& info) { return caseName(info.param.text); });

TEST(ParseDecimalInt, SignsBlanksAndGarbage) {
  EXPECT_EQ(parseDecimalInt("55"), 55);
  EXPECT_EQ(parseDecimalInt(" -7 "), -7);
  EXPECT_EQ(parseDecimalInt("+3"), 3);
  EXPECT_EQ(parseDecimalInt("5,5"), std::nullopt);
  EXPECT_EQ(parseDecimalInt(""), std::nullopt);
}

}  // namespace
}  // namespace inc
