#pragma once
// Reading straight along a line laid out as buildReadingLine writes it:
//
// T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки
//
// Open converts every line of a file, nearly all of them in this layout. Label by label, with
// the numbers read as they are passed, such a line costs a fraction of the general field walk
// followed by the conversions. Each step answers only where its answer is the general way's, and
// says false anywhere else; the caller then takes the general way for the whole line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/utf8.h"

namespace inc {

// The decimal digits from `p` on, appended to `digits`; `p` moves past them. Their count.
inline std::size_t takeDigits(const char*& p, const char* end, std::uint64_t& digits) {
  const char* const begin = p;
  for (; p != end && static_cast<unsigned char>(*p - '0') <= 9; ++p)
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  return static_cast<std::size_t>(p - begin);
}

// A plain decimal ("375", "37,5", "37.5625") of at most 15 digits from `p` on, up to the first
// byte that does not continue it; `p` moves there. It is read as its digits over a power of
// ten: both exact doubles, so the one division rounds correctly and gives the same double as
// the full conversion. False (with `p` anywhere) when the bytes there are no such decimal.
inline bool readPlainDecimal(const char*& p, const char* end, double& value) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;  // wraps on a run too long to count, which is refused below
  const std::size_t whole = takeDigits(p, end, digits);
  std::size_t decimals = 0;
  if (p != end && (*p == ',' || *p == '.')) {
    ++p;
    decimals = takeDigits(p, end, digits);
    if (decimals == 0) return false;
  }
  if (whole == 0 || whole + decimals > 15) return false;
  value = static_cast<double>(digits) / kPow10[decimals];
  return true;
}

// The reading position starts at the line's first byte and only moves on.
class WrittenLayoutReader {
 public:
  explicit WrittenLayoutReader(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  // The label at the reading position, stepped over. Compared byte by byte: the compiler
  // unrolls a loop of known length, where memcmp of five or six bytes is a library call.
  template <std::size_t N>
  bool label(const char (&text)[N]) {
    constexpr std::size_t n = N - 1;
    if (static_cast<std::size_t>(end_ - at_) < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (at_[i] != text[i]) return false;
    at_ += n;
    return true;
  }

  // The walk takes the bytes between two labels (the next label begins with a blank) for the
  // field when they are all above blank and none is '=': so for the numbers read here.

  // A plain decimal; the reading position moves past it.
  bool decimal(double& value) { return readPlainDecimal(at_, end_, value); }

  // One to nine digits, a 32-bit integer whichever they are; the reading position moves past.
  bool integer(std::int64_t& value) {
    std::uint64_t digits = 0;
    const std::size_t count = takeDigits(at_, end_, digits);
    value = static_cast<std::int64_t>(digits);
    return count >= 1 && count <= 9;
  }

  // The OUT field right after its label: eight visible ASCII bytes, not followed by a byte that
  // would continue the eighth character. Trimming cannot reach into them, and each is one
  // character, so they are the walk's eight characters.
  bool outs(std::string_view& field) const {
    if (end_ - at_ < 8) return false;
    for (const char* p = at_; p != at_ + 8; ++p)
      if (static_cast<unsigned char>(*p) <= ' ' || static_cast<unsigned char>(*p) >= 0x80) return false;
    if (end_ - at_ > 8 && isContinuationByte(at_[8])) return false;
    field = std::string_view(at_, 8);
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

}  // namespace inc
