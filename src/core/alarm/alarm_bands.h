#pragma once
// The operator's alarm bands and the six band edits that hold them as text: the texts shown at
// start-up, the rule that turns the six texts into the bounds whenever one of them changes, and
// what the edits take from the keyboard and check when the focus leaves them.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/text/number_format.h"

namespace inc {

// Temperatures in tenths of a degree, humidity in per cent. A reading raises the alarm when it
// is on or outside its band.
struct AlarmBands {
  int T1High = 390, T1Low = 350;
  int T2High = 390, T2Low = 350;
  int HmHigh = 90, HmLow = 30;
};

// The six band edits in their order: the order of parsing and of moving on with Enter.
enum BandEdit : std::size_t { EditT1H, EditT1L, EditT2H, EditT2L, EditT3H, EditT3L };
inline constexpr std::size_t kBandEditCount = 6;
using BandTexts = std::array<std::string, kBandEditCount>;

// Whether the edit holds a temperature (one decimal) rather than a humidity (an integer).
constexpr bool isTemperatureEdit(std::size_t edit) { return edit < EditT3H; }

// The texts that start-up puts into the edits: a temperature bound / 10 with the pattern "00.0"
// (390 -> "39,0", 5 -> "00,5", 1000 -> "100,0"), a humidity bound as a plain integer.
BandTexts bandEditTexts(const AlarmBands& bands, const NumberFormat& fmt);

// EditT1HChange: every text converted in edit order and stored at once - a temperature as the
// largest integer not above ten times its value, a humidity as an integer. The first text that
// does not convert (or does not fit an int) ends it silently: that bound and the ones after it
// keep their values.
void parseBandTexts(const BandTexts& texts, AlarmBands& bands, const NumberFormat& fmt);

// The bound that the edit's text gives.
int boundOf(const AlarmBands& bands, BandEdit edit);

// ---- typing into the band edits ----
// The edits take the program's decimal separator where the operator is used to the comma: the
// texts shown at start-up carry it, so the key filter and the exit check work with it too.

inline constexpr char32_t kBackspace = 8;
inline constexpr char32_t kDiscarded = 0;

// EditT1HKeyPress: the character a temperature edit takes for `typed` (kDiscarded: none).
// Either decimal mark becomes `separator`; only Backspace, the separator and digits pass; and
// once the text ends in the separator and one digit nothing but Backspace is taken unless a
// selection is there to be replaced.
char32_t temperatureKeyPress(char32_t typed, std::string_view text, bool hasSelection, char separator);

// EditT3HKeyPress: the character a humidity edit takes for `typed`: Backspace and digits.
char32_t humidityKeyPress(char32_t typed);

// EditT1HKeyDown with Enter: the edit that gets the focus - the one after the focused band edit
// in edit order, the first after the last or when none of them has the focus.
BandEdit nextBandEdit(std::optional<BandEdit> focused);

// The exit check's steps 1 and 2 for a temperature edit: empty or a lone separator becomes "0",
// a leading separator gets a "0" in front, and a text without a separator gets separator + "0".
// First the text after step 1, then the text after step 2.
std::pair<std::string, std::string> completeTemperatureText(std::string text, char separator);

// The exit check's step 3: the text without its second-to-last character (the separator, when
// one digit follows it) as a whole number of tenths; nothing when that is no integer.
std::optional<int> exitTextTenths(std::string_view text);

inline constexpr int kMaxTemperatureTenths = 500;  // 50,0 °C
inline constexpr int kMaxHumidityPercent = 99;
// The temperature and humidity edits' texts after an out-of-range value.
std::string temperatureResetText(char separator);  // "0,0"
inline constexpr const char* kHumidityResetText = "50";

// The messages of the exit checks: out of range, and a temperature that is no number of tenths.
std::string temperatureRangeMessage(std::string_view text);
std::string humidityRangeMessage(std::string_view text);
std::string notANumberMessage(std::string_view text);

}  // namespace inc
