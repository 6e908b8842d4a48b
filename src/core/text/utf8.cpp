#include "core/text/utf8.h"

namespace inc {
namespace {

// What a sequence's first byte says: how many continuation bytes follow, and the code point's
// bits it carries.
struct LeadByte {
  std::size_t continuationBytes;
  char32_t bits;
};

// Nullopt for a continuation byte and for 0xF8 ... 0xFF, which start no sequence.
constexpr std::optional<LeadByte> leadByte(unsigned char b) {
  if (b < 0x80) return LeadByte{0, b};
  if ((b & 0xE0) == 0xC0) return LeadByte{1, b & 0x1Fu};
  if ((b & 0xF0) == 0xE0) return LeadByte{2, b & 0x0Fu};
  if ((b & 0xF8) == 0xF0) return LeadByte{3, b & 0x07u};
  return std::nullopt;
}

// A code point decoded from `length` bytes: overlong forms, UTF-16 surrogates and code points
// past U+10FFFF are not UTF-8.
constexpr bool isWellFormed(char32_t cp, std::size_t length) {
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // the smallest of each length
  return cp >= kLeast[length] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

}  // namespace

std::size_t lastCharacterStart(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t last = text.size() - 1;
  while (last > 0 && isContinuationByte(text[last])) --last;
  return last;
}

std::optional<Utf8Sequence> decodeSequence(std::string_view text, std::size_t i) {
  const auto lead = leadByte(static_cast<unsigned char>(text[i]));
  if (!lead) return std::nullopt;
  const std::size_t extra = lead->continuationBytes;
  if (text.size() - i <= extra) return std::nullopt;
  char32_t cp = lead->bits;
  for (std::size_t k = 1; k <= extra; ++k) {
    const char b = text[i + k];
    if (!isContinuationByte(b)) return std::nullopt;
    cp = (cp << 6) | (static_cast<unsigned char>(b) & 0x3F);
  }
  return Utf8Sequence{cp, extra + 1};
}

bool isValidUtf8(std::string_view text) {
  Utf8Checker checker;
  checker.feed(text);
  return checker.valid();
}

void Utf8Checker::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (!valid_) return;
    const auto b = static_cast<unsigned char>(c);
    if (need_ > 0) {
      if (!isContinuationByte(c)) {
        valid_ = false;
        return;
      }
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ == 0) valid_ = isWellFormed(cp_, length_);
      continue;
    }
    if (b < 0x80) continue;  // most of a log is ASCII
    const auto lead = leadByte(b);
    if (!lead) {
      valid_ = false;
      return;
    }
    need_ = lead->continuationBytes;
    length_ = need_ + 1;
    cp_ = lead->bits;
  }
}

}  // namespace inc
