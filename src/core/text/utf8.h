#pragma once
// Walking UTF-8 text by characters, and telling well-formed UTF-8 from the rest. Counts and cuts
// are in characters, never inside a byte sequence: a Cyrillic letter is two bytes, "°" is two.
// Text that is not well-formed is walked all the same: every byte that is not a continuation
// byte starts a character, and so does the first byte of the text.
#include <cstddef>
#include <optional>
#include <string_view>

namespace inc {

constexpr bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the character that starts at `begin` (< text.size()) ends.
constexpr std::size_t characterEnd(std::string_view text, std::size_t begin) {
  std::size_t end = begin + 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return end;
}

// The first `count` characters (all of the text when it is shorter). Inline: Open cuts the OUT
// field of every line with it.
constexpr std::string_view firstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t chars = 0; chars < count && end < text.size(); ++chars) end = characterEnd(text, end);
  return text.substr(0, end);
}

// Character k, counted from 1; empty past the end of the text. Inline: Open and the analyses
// look up output characters on every line.
constexpr std::string_view nthChar(std::string_view text, int k) {
  std::size_t begin = 0;
  for (int i = 1; begin < text.size(); ++i) {
    const std::size_t end = characterEnd(text, begin);
    if (i == k) return text.substr(begin, end - begin);
    begin = end;
  }
  return {};
}

// Where the last character begins; 0 for an empty text.
std::size_t lastCharacterStart(std::string_view text);

// One code point as its sequence at text[i] spells it, and the sequence's length.
struct Utf8Sequence {
  char32_t codePoint;
  std::size_t length;
};
// Nullopt when text[i] is no lead byte, or the sequence is cut short or holds a byte that is not
// a continuation byte. Overlong forms and surrogates are decoded as they stand.
std::optional<Utf8Sequence> decodeSequence(std::string_view text, std::size_t i);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool isValidUtf8(std::string_view text);

// The same verdict as isValidUtf8 over the whole, for text that comes in pieces of any size (a
// file read in blocks): a sequence may start in one piece and end in the next. Allocates nothing.
class Utf8Checker {
 public:
  void feed(std::string_view bytes);
  bool valid() const { return valid_ && need_ == 0; }
  // Nothing more can make the text well-formed.
  bool failed() const { return !valid_; }

 private:
  bool valid_ = true;
  std::size_t need_ = 0;    // continuation bytes still due
  std::size_t length_ = 0;  // the bytes of the sequence being read
  char32_t cp_ = 0;         // its code point so far
};

}  // namespace inc
