// Walking UTF-8 by characters: cuts never split a sequence, and malformed text is walked
// without reading past its end.
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace inc {
namespace {

TEST(Utf8Walk, CutsAndLastCharacterKeepSequencesWhole) {
  EXPECT_EQ(firstCharacters("Жx", 1), "Ж");
  EXPECT_EQ(firstCharacters("€€", 1), "€");
  // A stray continuation byte at the start is a character of its own.
  EXPECT_EQ(firstCharacters("\x80"
                            "ab",
                            1),
            "\x80");
  EXPECT_EQ(firstCharacters("\xD0", 5), "\xD0");  // cut short: no read past the end

  EXPECT_EQ(lastCharacterStart(""), 0u);
  EXPECT_EQ(lastCharacterStart("a"), 0u);
  EXPECT_EQ(lastCharacterStart("aЖ"), 1u);
  EXPECT_EQ(lastCharacterStart("37,€"), 3u);
  EXPECT_EQ(lastCharacterStart("\x80\x80"), 0u);
}

TEST(Utf8Walk, DecodesOneSequenceOrRefusesIt) {
  struct Case {
    std::string_view text;
    bool decoded;
    char32_t codePoint;
    std::size_t length;
  };
  // clang-format off
  const Case cases[] = {
      {"A", true, U'A', 1},        {"Жx", true, U'Ж', 2},     {"€", true, U'€', 3},
      {"\xF0\x9F\x98\x80", true, 0x1F600, 4},
      {"\xC0\x80", true, 0, 2},   // overlong, decoded as it stands
      {"\xD0", false, 0, 0},      // cut short
      {"\xD0" "A", false, 0, 0},  // no continuation byte
      {"\x80", false, 0, 0},      // no lead byte
      {"\xFF", false, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const auto s = decodeSequence(c.text, 0);
    ASSERT_EQ(s.has_value(), c.decoded) << c.text;
    if (!s) continue;
    EXPECT_EQ(s->codePoint, c.codePoint) << c.text;
    EXPECT_EQ(s->length, c.length) << c.text;
  }
}

}  // namespace
}  // namespace inc
