#pragma once
// Colours of the chart as the program stores them: 24-bit values with red in the lowest byte,
// green in the middle byte and blue in the third (16711680 is pure blue).
#include <cstdint>
#include <string_view>

namespace inc {

using Rgb = std::uint32_t;

constexpr Rgb makeRgb(int red, int green, int blue) {
  return static_cast<Rgb>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int rgbRed(Rgb c) { return static_cast<int>(c & 0xFF); }
constexpr int rgbGreen(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int rgbBlue(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }

// What a colour choice applies to: the legend label (or menu item) it was made with.
enum class ColorTarget {
  T1,      // LbColorT1: curve 0 and the label's font
  T2,      // LbColorT2: curve 1
  T3,      // LbColorT3: curve 2
  HM,      // LbHmColor: curve 6
  Nagrev,  // N10 "Цвет графика": curve 3, the output curve (no label)
  Fon,     // LbColorFon: the chart's background and the legend panel Panel4
  Gird,    // LbGirdColor: the chart's grid and the label's font
};

// Keys in section "Color" of the configuration file.
constexpr std::string_view kColorSection = "Color";
constexpr std::string_view colorKey(ColorTarget t) {
  switch (t) {
    case ColorTarget::T1: return "T1";
    case ColorTarget::T2: return "T2";
    case ColorTarget::T3: return "T3";
    case ColorTarget::HM: return "HM";
    case ColorTarget::Nagrev: return "Nagrev";
    case ColorTarget::Fon: return "Fon";
    case ColorTarget::Gird: return "Gird";
  }
  return "";
}

// One value per colour target, with the colours of a first start. The chart holds them as Rgb;
// the configuration file's reading holds them as the integers it read (only the low 24 bits
// are a colour).
template <typename Value>
struct ColorSet {
  Value T1 = 0;         // black
  Value T2 = 16711680;  // blue
  Value T3 = 8421440;   // red 64, green 128, blue 128
  Value HM = 0;         // black
  Value Nagrev = 8421440;
  Value Fon = 16777215;   // white
  Value Gird = 12632256;  // silver

  Value& operator[](ColorTarget t) { return member(*this, t); }
  const Value& operator[](ColorTarget t) const { return member(*this, t); }

 private:
  template <typename Set>
  static auto& member(Set& set, ColorTarget t) {
    switch (t) {
      case ColorTarget::T1: return set.T1;
      case ColorTarget::T2: return set.T2;
      case ColorTarget::T3: return set.T3;
      case ColorTarget::HM: return set.HM;
      case ColorTarget::Nagrev: return set.Nagrev;
      case ColorTarget::Fon: return set.Fon;
      case ColorTarget::Gird: break;
    }
    return set.Gird;
  }
};

using ChartColors = ColorSet<Rgb>;

constexpr ColorTarget kAllColorTargets[] = {ColorTarget::T1,  ColorTarget::T2,     ColorTarget::T3,
                                            ColorTarget::HM,  ColorTarget::Nagrev, ColorTarget::Fon,
                                            ColorTarget::Gird};

}  // namespace inc
