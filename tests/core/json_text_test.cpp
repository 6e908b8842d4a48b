// JSON text: the one string escaper behind the replay's lines, the MQTT payloads and the
// dashboard, in both of its ways of writing control characters.
#include "core/text/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace inc {
namespace {

TEST(JsonText, StringLiteralsEscapeQuotesBackslashesAndControls) {
  struct Case {
    std::string_view text;
    std::string_view unicode;     // JsonControls::Unicode (MQTT, dashboard)
    std::string_view shortForms;  // JsonControls::ShortForms (replay --json)
  };
  const Case cases[] = {
      {"", R"("")", R"("")"},
      {"T1=37,5", R"("T1=37,5")", R"("T1=37,5")"},
      {R"(a "b" \c)", R"("a \"b\" \\c")", R"("a \"b\" \\c")"},
      {"\n\r\t", R"("\u000a\u000d\u0009")", R"("\n\r\t")"},
      {std::string_view("\x00\x01\x1f\x7f", 4),
       R"("\u0000\u0001\u001f)"
       "\x7f\"",
       R"("\u0000\u0001\u001f)"
       "\x7f\""},
      {"Влажность °C", "\"Влажность °C\"", "\"Влажность °C\""},
      {"\xD0", "\"\xD0\"", "\"\xD0\""},  // not well-formed UTF-8: passed on as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(jsonString(c.text), c.unicode);
    EXPECT_EQ(jsonString(c.text, JsonControls::ShortForms), c.shortForms);
    std::string appended = "x:";
    appendJsonString(appended, c.text);
    EXPECT_EQ(appended, "x:" + std::string(c.unicode));
  }
}

TEST(JsonText, NumbersAreShortestRoundTripOrNull) {
  EXPECT_EQ(jsonNumber(37.5), "37.5");
  EXPECT_EQ(jsonNumber(-12.5625), "-12.5625");
  EXPECT_EQ(jsonNumber(0.1), "0.1");
  EXPECT_EQ(jsonNumber(55), "55");
  EXPECT_EQ(jsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(jsonNumber(-std::numeric_limits<double>::infinity()), "null");
}

}  // namespace
}  // namespace inc
