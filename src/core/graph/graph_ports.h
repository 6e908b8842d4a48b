#pragma once
// What the chart's handlers call out through besides the main window's Display: the floating
// window, the system's colour dialog and the configuration file. Every method has a harmless
// default, so a headless station runs with none of them.
#include <optional>
#include <string_view>

#include "core/graph/chart_colors.h"

namespace inc {

// TFormHint: the small borderless window that follows the pointer over the chart.
class FloatingWindowPort {
 public:
  static constexpr int kDefaultHeight = 85;  // five rows 16 pixels apart and a small margin

  virtual ~FloatingWindowPort() = default;
  // Label4 (time), Label1 ("T1=..."), Label2, Label3: the texts of one reading line.
  virtual void setLineTexts(std::string_view /*time*/, std::string_view /*t1*/, std::string_view /*t2*/,
                            std::string_view /*t3*/) {}
  // Label5: the Y value at the pointer.
  virtual void setValueText(std::string_view /*text*/) {}
  // Top-left corner on the screen.
  virtual void moveTo(int /*left*/, int /*top*/) {}
  virtual void setShown(bool /*shown*/) {}
  virtual int windowHeight() const { return kDefaultHeight; }
};

// ColorDialog1: an initial colour in; the chosen colour out, or nothing on Cancel.
class ColorDialogPort {
 public:
  virtual ~ColorDialogPort() = default;
  virtual std::optional<Rgb> chooseColor(Rgb /*initial*/) { return std::nullopt; }
};

// The configuration file, for the values written the moment they are chosen (the colours).
// Each call opens the file, writes the one value and closes it again.
class ChartSettingsStore {
 public:
  virtual ~ChartSettingsStore() = default;
  virtual void writeInteger(std::string_view /*section*/, std::string_view /*key*/, long long /*value*/) {}
};

}  // namespace inc
