#pragma once
// Numbers as the operator sees them: one decimal separator, chosen at start-up, for every
// number the program writes; both marks accepted wherever a number is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inc {

class NumberFormat {
 public:
  explicit NumberFormat(char decimalSeparator = ',') : sep_(decimalSeparator) {}

  char separator() const { return sep_; }

  // Pattern "00.0" / "00.0000" / "0.000": at least minIntDigits integer digits, exactly
  // `decimals` decimals, a leading '-' for negative values. Appends to `out`.
  void appendFixed(std::string& out, double value, int minIntDigits, int decimals) const;
  std::string fixed(double value, int minIntDigits, int decimals) const;

  // Shortest text with up to 15 significant digits and no trailing zeros (38 -> "38",
  // 37.0625 -> "37,0625").
  void appendShortest(std::string& out, double value) const;
  std::string shortest(double value) const;

  // A decimal number; ',' and '.' both count as the decimal mark. Surrounding blanks are
  // allowed, anything else is an error (nullopt).
  std::optional<double> parseDouble(std::string_view text) const;

  // The separator of the user's locale (LC_NUMERIC, then LC_ALL, LANG); ',' for the Russian
  // and most European locales, '.' otherwise.
  static char localeSeparator();

 private:
  char sep_;
};

// A decimal integer with an optional sign and surrounding blanks; nullopt otherwise.
std::optional<std::int64_t> parseDecimalInt(std::string_view text);

// Trims characters with code 32 or less from both ends. Inline: Open trims every field of
// every line.
inline std::string_view trimControl(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

}  // namespace inc
