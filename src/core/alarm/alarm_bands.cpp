#include "core/alarm/alarm_bands.h"

#include <cmath>
#include <limits>
#include <optional>

namespace inc {
namespace {

constexpr std::array<int AlarmBands::*, kBandEditCount> kBounds = {
    &AlarmBands::T1High, &AlarmBands::T1Low, &AlarmBands::T2High,
    &AlarmBands::T2Low,  &AlarmBands::HmHigh, &AlarmBands::HmLow};

constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

std::optional<int> temperatureTenths(const std::string& text, const NumberFormat& fmt) {
  const auto v = fmt.parseDouble(text);
  if (!v) return std::nullopt;
  const double tenths = std::floor(*v * 10);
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
    texts[e] = isTemperatureEdit(e) ? fmt.fixed(bound / 10.0, 2, 1) : std::to_string(bound);
  }
  return texts;
}

void parseBandTexts(const BandTexts& texts, AlarmBands& bands, const NumberFormat& fmt) {
  for (std::size_t e = 0; e < kBandEditCount; ++e) {
    const auto bound =
        isTemperatureEdit(e) ? temperatureTenths(texts[e], fmt) : humidityPercent(texts[e]);
    if (!bound) return;
    bands.*kBounds[e] = *bound;
  }
}

}  // namespace inc
