#include "core/text/cp1251.h"
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace inc {
namespace {

TEST(Cp1251, StatusWordsRoundTrip) {
  const std::string utf8 = "_Охлаждение_Проветривание_СнижениеВлажности_Авар.Охлаждение_Лотки_АВАРИЯ!ёЁ№";
  const std::string bytes = utf8ToCp1251(utf8);
  EXPECT_EQ(bytes.substr(0, 3), "_\xCE\xF5");                 // О = 0xCE, х = 0xF5
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\xB8\xA8\xB9");  // ё Ё №
  EXPECT_EQ(cp1251ToUtf8(bytes), utf8);
}

TEST(Cp1251, EveryByteDecodesAndEncodesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Cp1251, UnrepresentableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(utf8ToCp1251("a€b"),
            "a\x88"
            "b");
  EXPECT_EQ(utf8ToCp1251("日本"), "??");
  EXPECT_EQ(utf8ToCp1251("x\xC3"), "x?");  // cut sequence at the end
  EXPECT_EQ(utf8ToCp1251("\xFF\xFEok"), "??ok");
}

TEST(Utf8Check, AcceptsWellFormedAndRejectsTheRest) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"Лотки ёЁ № €", true},
      {"\xF0\x9F\x98\x80", true},       // outside the BMP
      {"\xCB\xEE\xF2\xEA\xE8", false},  // Windows-1251 "Лотки"
      {"\xD0", false},                  // cut short
      {"\xC0\xAF", false},              // overlong '/'
      {"\xED\xA0\x80", false},          // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", false},      // past U+10FFFF
      {"\x80", false},                  // stray continuation byte
      {"\xF8\x88\x80\x80\x80", false},  // five bytes: no such sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    Utf8Checker byteByByte;  // every sequence split across pieces
    for (const char b : c.text) byteByByte.feed(std::string_view(&b, 1));
    EXPECT_EQ(byteByByte.valid(), c.valid) << c.text;
  }
}

TEST(Cp1251, AppendingDecodesAfterWhatIsThere) {
  std::string out = "x:";
  appendCp1251AsUtf8(out, "\xCB\xEE a\x88");
  EXPECT_EQ(out, "x:Ло a€");
}

}  // namespace
}  // namespace inc
