#include "core/text/utf8.h"

namespace inc {

std::size_t lastCharacterStart(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t last = text.size() - 1;
  while (last > 0 && isContinuationByte(text[last])) --last;
  return last;
}

std::optional<Utf8Sequence> decodeSequence(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) return Utf8Sequence{b0, 1};
  std::size_t extra;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07;
  else return std::nullopt;
  if (text.size() - i <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const char b = text[i + k];
    if (!isContinuationByte(b)) return std::nullopt;
    cp = (cp << 6) | (static_cast<unsigned char>(b) & 0x3F);
  }
  return Utf8Sequence{cp, extra + 1};
}

bool isValidUtf8(std::string_view text) {
  // The smallest code point of each length: anything below it is an overlong form.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const auto s = decodeSequence(text, i);
    if (!s) return false;
    const char32_t cp = s->codePoint;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
    if (cp < kLeast[s->length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += s->length;
  }
  return true;
}

}  // namespace inc
