/*
 * Converts the six alarm bounds between numbers and edit texts, and holds the key filters and exit
 * checks of those edits. One table of member pointers, indexed by edit, ties an edit to its bound,
 * so showing, parsing and looking up a bound follow the same order. Parsing goes through
 * NumberFormat, while the exit check works on characters and a separator passed in: the text is
 * completed first and its tenths are read afterwards. Nothing is remembered between calls.
 */
#include "core/alarm/alarm_bands.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/text/utf8.h"

namespace inc {
namespace {

// The rows must stand in BandEdit order. isTemperatureEdit() picks the conversion by index alone,
// so a swapped pair would store a humidity as tenths of a degree.
constexpr std::array<int AlarmBands::*, kBandEditCount> kBounds = {&AlarmBands::T1High, &AlarmBands::T1Low,
                                                                   &AlarmBands::T2High, &AlarmBands::T2Low,
                                                                   &AlarmBands::HmHigh, &AlarmBands::HmLow};

constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

std::optional<int> temperatureTenths(const std::string& text, const NumberFormat& fmt) {
  const auto v = fmt.parseDouble(text);
  if (!v) return std::nullopt;
  // Rounds towards minus infinity, not towards zero: 39.05 gives 390, and -0.05 gives -1.
  const double tenths = std::floor(*v * 10);
  // The check has to come before the cast, because converting a double outside the int range is
  // undefined behaviour.
  if (!(tenths >= kIntMin && tenths <= kIntMax)) return std::nullopt;  // also NaN
  return static_cast<int>(tenths);
}

std::optional<int> humidityPercent(const std::string& text) {
  const auto v = parseDecimalInt(text);
  if (!v || *v < kIntMin || *v > kIntMax) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

BandTexts bandEditTexts(const AlarmBands& bands, const NumberFormat& fmt) {
  BandTexts texts;
  for (std::size_t e = 0; e < kBandEditCount; ++e) {
    const int bound = bands.*kBounds[e];
    // Dividing by 10.0 keeps the tenth: 355 gives 35.5, where an integer division would give 35.
    texts[e] = isTemperatureEdit(e) ? fmt.fixed(bound / 10.0, 2, 1) : std::to_string(bound);
  }
  return texts;
}

void parseBandTexts(const BandTexts& texts, AlarmBands& bands, const NumberFormat& fmt) {
  for (std::size_t e = 0; e < kBandEditCount; ++e) {
    const auto bound = isTemperatureEdit(e) ? temperatureTenths(texts[e], fmt) : humidityPercent(texts[e]);
    // Bounds are stored one by one, so a bad third text leaves T1High and T1Low already updated.
    if (!bound) return;
    bands.*kBounds[e] = *bound;
  }
}

int boundOf(const AlarmBands& bands, BandEdit edit) { return bands.*kBounds[edit]; }

// ---- typing into the band edits ----

namespace {

constexpr bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Whether the character before the last one of the UTF-8 `text` is `mark`.
bool secondToLastIs(std::string_view text, char mark) {
  if (text.size() < 2) return false;
  // The last character may take several bytes, so the byte before its start is compared. In "39,5"
  // it starts at 3 and text[2] is the mark; a text of one multi-byte character starts at 0 and has
  // nothing before it.
  const std::size_t last = lastCharacterStart(text);
  return last > 0 && text[last - 1] == mark;
}

std::string quoted(std::string_view prefix, std::string_view text) {
  std::string m(prefix);
  m += '"';
  m += text;
  m += '"';
  return m;
}

}  // namespace

char32_t temperatureKeyPress(char32_t typed, std::string_view text, bool hasSelection, char separator) {
  // Must run before the filter below, or with ',' as separator a typed '.' would be discarded. The
  // cast keeps a negative char from being sign-extended into a huge char32_t.
  if (typed == U'.' || typed == U',') typed = static_cast<unsigned char>(separator);
  if (typed != kBackspace && typed != static_cast<unsigned char>(separator) && !isDigit(typed))
    return kDiscarded;
  // One digit after the separator is all a bound has: nothing more goes in anywhere until
  // something is deleted or selected.
  if (typed != kBackspace && !hasSelection && secondToLastIs(text, separator)) return kDiscarded;
  return typed;
}

char32_t humidityKeyPress(char32_t typed) {
  return typed == kBackspace || isDigit(typed) ? typed : kDiscarded;
}

BandEdit nextBandEdit(std::optional<BandEdit> focused) {
  // EditT3L is 5, and 5 + 1 reaches the count of 6, so the focus wraps to the first edit; EditT1L
  // (1) moves on to EditT2H (2).
  if (!focused || *focused + 1 >= kBandEditCount) return EditT1H;
  return static_cast<BandEdit>(*focused + 1);
}

// With ',' as separator, "," gives "0" and "0,0", ",5" gives "0,5" twice, and "38" gives "38" and
// "38,0".
std::pair<std::string, std::string> completeTemperatureText(std::string text, char separator) {
  if (text.empty() || (text.size() == 1 && text[0] == separator)) {
    text.assign(1, '0');  // (assigning a literal here trips a false GCC 12 warning)
  } else if (text[0] == separator) {
    text.insert(text.begin(), '0');
  }
  std::string completed = text;
  if (completed.find(separator) == std::string::npos) {
    completed += separator;
    completed += '0';
  }
  return {std::move(text), std::move(completed)};
}

std::optional<int> exitTextTenths(std::string_view text) {
  // Keeps size() - 2 from wrapping around below.
  if (text.size() < 2) return std::nullopt;
  std::string digits(text);
  // "38,5" loses index 2 and becomes "385", which is 385 tenths. The erased character is not
  // examined, so the text is expected to carry one digit after its separator already.
  digits.erase(digits.size() - 2, 1);
  const auto v = parseDecimalInt(digits);
  if (!v || *v < kIntMin || *v > kIntMax) return std::nullopt;
  return static_cast<int>(*v);
}

std::string temperatureResetText(char separator) { return std::string{'0', separator, '0'}; }

std::string temperatureRangeMessage(std::string_view text) {
  return quoted("Не в диапазоне (0..50.0)  ", text);
}

std::string humidityRangeMessage(std::string_view text) { return quoted("Не в диапазоне (0..99)  ", text); }

std::string notANumberMessage(std::string_view text) { return quoted("Неверное число  ", text); }

}  // namespace inc
