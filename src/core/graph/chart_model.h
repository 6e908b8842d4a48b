#pragma once
// The chart GraphM1 without its pixels: seven curves over one X and one Y range, a zoom scale in
// per cent with the view range it leaves visible, the plot area inside the chart's pixels with
// the ticks of both axes, and the navigation the operator does on the chart with the mouse and
// the keys. The GUI widget only draws what this decides and forwards its events here.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/graph/chart_colors.h"
#include "core/text/number_format.h"

namespace inc {

struct ChartCurve {
  Rgb color = 0;
  int width = 1;         // ThickLine
  bool markers = false;  // point markers of this curve alone
  std::vector<double> x, y;
  std::size_t size() const { return x.size(); }
};

struct ValueRange {
  double min = 0, max = 0;
  double span() const { return max - min; }
  bool operator==(const ValueRange&) const = default;
};

struct ChartPoint {
  double x = 0, y = 0;
};

// The plot area in the chart's pixels: [left, left + width) x [top, top + height).
struct PlotArea {
  int left = 0, top = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

struct AxisTicks {
  double step = 1;
  int decimals = 0;            // of every tick label
  std::vector<double> values;  // inside the view range, ascending
};

enum class ChartButton { Left, Right, Middle };
enum class ChartKey { KeypadPlus, KeypadMinus, KeypadMultiply, Left, Right, Up, Down };

class ChartModel {
 public:
  static constexpr int kCurveCount = 7;
  static constexpr int StepScale = 100;
  // The longest window is 5050 readings; the curves hold that much from the start so that
  // rebuilding a window never allocates.
  static constexpr std::size_t kReservedPoints = 5056;
  static constexpr int kMinYTickSpacing = 14;  // pixels between two ticks of the Y axis
  static constexpr int kDragThreshold = 3;     // pixels a press must move to become a drag

  explicit ChartModel(NumberFormat format = NumberFormat(','));

  // Curves 0 ... 6.
  const ChartCurve& curve(int i) const {
    settleCurves();
    return curves_[static_cast<std::size_t>(i)];
  }
  void Clear(int i);
  void AddPoint(int i, double x, double y);
  void setCurveColor(int i, Rgb color);
  // Whether some curve has the two points it takes to be drawn.
  bool hasDrawableCurve() const;

  // Curves filled on demand. A reading only marks them stale (and asks for a repaint); the
  // builder runs once, the first time anything looks at the curves: the paint, the navigation,
  // a reader of curve(). Where nothing draws the chart, the curves are never built, and in the
  // window a burst of readings costs one build per repaint instead of one per reading.
  void setCurveBuilder(std::function<void()> build) { builder_ = std::move(build); }
  void markCurvesStale();
  void settleCurves() const;

  Rgb backgroundColor() const { return background_; }
  void setBackgroundColor(Rgb color);
  Rgb ColorGrid() const { return grid_; }
  void setColorGrid(Rgb color);
  // Markers on every point of every curve.
  bool Details() const { return details_; }
  void setDetails(bool on);

  // The ranges. A MaxXValue of 0 or less is stored as 0, a negative MaxYValue as 0; setting
  // the value a range already has changes nothing.
  double MinXValue() const { return rangeX_.min; }
  double MaxXValue() const { return rangeX_.max; }
  double MinYValue() const { return rangeY_.min; }
  double MaxYValue() const { return rangeY_.max; }
  void setMinXValue(double v);
  void setMaxXValue(double v);
  void setMinYValue(double v);
  void setMaxYValue(double v);

  // Zoom in per cent, 100 = the whole range. A new scale centres the view on the data point
  // under the stored pointer position (as the view stood before) and keeps it in the range.
  int scale() const { return scale_; }
  void SetScale(int percent);
  std::function<void(int)> OnScaleChange;  // after every change of the scale

  // The part of each range that is drawn.
  ValueRange viewX() const { return scale_ == 100 ? rangeX_ : viewX_; }
  ValueRange viewY() const { return scale_ == 100 ? rangeY_ : viewY_; }

  // Last position of a click, drag step, wheel turn or zoom key; (-1, 0) is the plot's centre.
  struct PixelPos {
    int x = 0, y = 0;
    bool operator==(const PixelPos&) const = default;
  };
  static constexpr PixelPos kPlotCentre{-1, 0};
  PixelPos storedPointer() const { return stored_; }
  void setStoredPointer(PixelPos p) { stored_ = p; }

  // Pixels: the chart's size and the size of its label font (width of a digit, line height).
  void setSize(int width, int height);
  void setTextMetrics(int digitWidth, int lineHeight);
  int width() const { return width_; }
  int height() const { return height_; }
  int digitWidth() const { return digitWidth_; }
  int lineHeight() const { return lineHeight_; }
  const PlotArea& plotArea() const;
  const AxisTicks& xTicks() const;
  const AxisTicks& yTicks() const;
  void appendTickLabel(std::string& out, double value, int decimals) const;

  // Pixel position -> data values under it in the current view, and back.
  ChartPoint PointToValue(double px, double py) const;
  double xToPixel(double x) const;
  double yToPixel(double y) const;

  // Moves the drawn content by (dx, dy) pixels (the view the other way), inside the range.
  // Only a zoomed chart (scale above 100) can move.
  void panByPixels(double dx, double dy);

  // The operator on the chart. mousePress answers true when the click only took the focus.
  bool mousePress(ChartButton button, int x, int y);
  void mouseMove(int x, int y, bool leftDown);
  void mouseRelease(ChartButton button, int x, int y);
  void wheel(int x, int y, bool towardsOperator);
  bool keyPress(ChartKey key, bool ctrl);
  void setFocused(bool focused);
  bool focused() const { return focused_; }

  // Repainting: every change marks the chart; `request` is called once per mark, so that the
  // GUI repaints once when idle however many changes came in between.
  void setRepaintRequest(std::function<void()> request) { repaintRequest_ = std::move(request); }
  bool repaintPending() const { return repaintPending_; }
  // Before drawing: at scale 100 the ranges widen to take in every point.
  void prepareForPaint();
  void painted() { repaintPending_ = false; }

 private:
  void touch();
  void invalidateLayout() { layoutValid_ = false; }
  void ensureLayout() const;
  void chooseTicks(AxisTicks& ticks, ValueRange view, int pixels, bool isX) const;
  int labelChars(double value, int decimals) const;
  ValueRange centredView(ValueRange range, double centre) const;
  void widenToData();
  void setRange(double& slot, double v);

  NumberFormat format_;
  std::array<ChartCurve, kCurveCount> curves_;
  Rgb background_ = 16777215;
  Rgb grid_ = 12632256;
  bool details_ = false;
  ValueRange rangeX_{0, 100}, rangeY_{0, 100};
  ValueRange viewX_{0, 100}, viewY_{0, 100};
  int scale_ = 100;
  PixelPos stored_{0, 0};

  int width_ = 600, height_ = 300;
  int digitWidth_ = 7, lineHeight_ = 13;
  mutable bool layoutValid_ = false;
  mutable PlotArea plot_;
  mutable AxisTicks xTicks_, yTicks_;
  mutable std::string labelScratch_;

  bool focused_ = false;
  bool swallowRelease_ = false;  // the press that only took the focus
  std::optional<ChartButton> pressed_;
  bool dragging_ = false;
  int pressX_ = 0, pressY_ = 0, lastX_ = 0, lastY_ = 0;

  bool repaintPending_ = false;
  std::function<void()> repaintRequest_;
  mutable bool curvesStale_ = false;
  std::function<void()> builder_;
};

}  // namespace inc
