#include "core/text/number_format.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace inc {

namespace {

constexpr long long kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
constexpr int kMostFastDecimals = 6;

// The common case of appendFixed without formatting the value as text first: a value below a
// billion whose shortest decimal text has at most six decimals (every reading is one). Finds
// that text as a whole number of millionths or coarser, rounds it the same way as the text
// would be rounded, and appends the digits. False when the value is of another kind.
bool appendFixedFast(std::string& out, double value, int minIntDigits, int decimals, char separator) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e9) || decimals < 0 || decimals > kMostFastDecimals) return false;
  // The fewest decimals whose number reads back as the value: the shortest text's decimals.
  // Below a billion, two numbers with as many decimals never read back as the same value.
  int shortest = 0;
  long long digits = 0;
  for (;; ++shortest) {
    if (shortest > kMostFastDecimals) return false;
    const double scale = static_cast<double>(kPowersOfTen[shortest]);
    digits = std::llround(magnitude * scale);
    if (static_cast<double>(digits) / scale == magnitude) break;
  }
  // Half away from zero on the first dropped digit, as on the text.
  if (shortest > decimals) {
    const long long dropped = kPowersOfTen[shortest - decimals];
    const bool roundUp = digits % dropped >= dropped / 2;
    digits = digits / dropped + (roundUp ? 1 : 0);
  } else {
    digits *= kPowersOfTen[decimals - shortest];
  }
  if (std::signbit(value) && digits != 0) out += '-';
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, digits / kPowersOfTen[decimals]);
  for (int i = static_cast<int>(end - text); i < minIntDigits; ++i) out += '0';
  out.append(text, end);
  if (decimals > 0) {
    out += separator;
    long long frac = digits % kPowersOfTen[decimals];
    char fracText[8];
    for (int i = decimals - 1; i >= 0; --i, frac /= 10) fracText[i] = static_cast<char>('0' + frac % 10);
    out.append(fracText, static_cast<std::size_t>(decimals));
  }
  return true;
}

}  // namespace

void NumberFormat::appendFixed(std::string& out, double value, int minIntDigits, int decimals) const {
  // The shortest decimal text that reads back as the value, then rounded half away from zero
  // on its digits: 37.0625 to three decimals is 37.063, as people round (and as the number
  // was meant), not 37.062 as binary rounding half to even would give.
  if (appendFixedFast(out, value, minIntDigits, decimals, sep_)) return;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  if (res.ec != std::errc() || decimals < 0) {
    out += '?';
    return;
  }
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t point = text.find('.');
  std::string intPart(text.substr(0, point));
  std::string frac(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
  const bool roundUp = frac.size() > static_cast<std::size_t>(decimals) && frac[decimals] >= '5';
  frac.resize(static_cast<std::size_t>(decimals), '0');
  if (roundUp) {
    std::string digits = intPart + frac;  // carry through both parts at once
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) ++digits[i];
    else digits.insert(digits.begin(), '1');
    intPart = digits.substr(0, digits.size() - frac.size());
    frac = digits.substr(digits.size() - frac.size());
  }
  const bool allZero = (intPart + frac).find_first_not_of('0') == std::string::npos;
  if (std::signbit(value) && !allZero) out += '-';
  for (int i = static_cast<int>(intPart.size()); i < minIntDigits; ++i) out += '0';
  out += intPart;
  if (decimals > 0) {
    out += sep_;
    out += frac;
  }
}

std::string NumberFormat::fixed(double value, int minIntDigits, int decimals) const {
  std::string s;
  appendFixed(s, value, minIntDigits, decimals);
  return s;
}

void NumberFormat::appendShortest(std::string& out, double value) const {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (res.ec != std::errc()) {
    out += '?';
    return;
  }
  for (const char* p = buf; p != res.ptr; ++p) out += (*p == '.') ? sep_ : *p;
}

std::string NumberFormat::shortest(double value) const {
  std::string s;
  appendShortest(s, value);
  return s;
}

std::optional<double> NumberFormat::parseDouble(std::string_view text) const {
  text = trimControl(text);
  if (text.empty() || text.size() > 60) return std::nullopt;
  char buf[64];
  std::size_t n = 0;
  bool sawMark = false;
  for (char c : text) {
    if (c == ',' || c == '.') {
      if (sawMark) return std::nullopt;
      sawMark = true;
      c = '.';
    }
    buf[n++] = c;
  }
  const char* first = buf;
  const char* last = buf + n;
  if (*first == '+') ++first;  // from_chars takes '-' but not '+'
  double v = 0;
  auto res = std::from_chars(first, last, v, std::chars_format::fixed);
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return v;
}

char NumberFormat::localeSeparator() {
  // Ask the environment the way setlocale would, without changing the process locale.
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(var);
    if (v == nullptr || *v == '\0') continue;
    std::string name(v);
    if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return '.';
    std::string lang = name.substr(0, name.find_first_of("_.@"));
    static const char* const kCommaLanguages[] = {"ru", "uk", "be", "kk", "de", "fr", "es", "it", "pt",
                                                  "nl", "pl", "cs", "sk", "sl", "hr", "sr", "bg", "ro",
                                                  "hu", "fi", "sv", "nb", "nn", "no", "da", "tr", "el",
                                                  "lt", "lv", "et", "az", "ka", "hy", "id", "vi"};
    for (const char* l : kCommaLanguages)
      if (lang == l) return ',';
    return '.';
  }
  return '.';
}

std::optional<std::int64_t> parseDecimalInt(std::string_view text) {
  text = trimControl(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace inc
