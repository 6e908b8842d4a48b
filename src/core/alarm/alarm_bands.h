#pragma once
// The operator's alarm bands and the six band edits that hold them as text: the texts shown at
// start-up, and the rule that turns the six texts into the bounds whenever one of them changes.
#include <array>
#include <cstddef>
#include <string>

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

}  // namespace inc
