/*
 * Holds the chart's curves, value ranges and zoom, and turns them into tick marks and pixel
 * positions without drawing anything itself. Changes mark the layout invalid where they affect it
 * and ask for a repaint through touch(); the layout is worked out again when a plot area or tick
 * list is next asked for. Curves can likewise be marked stale, and the builder then refills them
 * at the next question about them. Mouse, wheel and key input ends in SetScale or panByPixels,
 * which move the visible part inside the full ranges. A paint starts with prepareForPaint, which
 * settles the curves and may widen the ranges.
 */
#include "core/graph/chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace inc {
namespace {

constexpr std::size_t kMaxTicks = 2000;  // a guard; the spacing rules keep far fewer

// Moves `v` up to start at the range's minimum when it starts below it, then down to end at
// the maximum when it ends above it.
ValueRange keptInside(ValueRange v, ValueRange range) {
  // Both shifts keep the width, so `v` must be no wider than the range; a scale of at least 100
  // sees to that. In a range of 0 to 100, a view of -10 to 40 becomes 0 to 50.
  if (v.min < range.min) {
    v.max += range.min - v.min;
    v.min = range.min;
  }
  if (v.max > range.max) {
    v.min -= v.max - range.max;
    v.max = range.max;
  }
  return v;
}

double powerOfTen(int e) {
  // Divide for negative exponents: 1 / 10 is nearer to 0.1 than 1 * 0.1 is.
  return e >= 0 ? std::pow(10.0, e) : 1.0 / std::pow(10.0, -e);
}

}  // namespace

ChartModel::ChartModel(NumberFormat format) : format_(format) {
  for (auto& c : curves_) {
    c.x.reserve(kReservedPoints);
    c.y.reserve(kReservedPoints);
  }
  xTicks_.values.reserve(256);
  yTicks_.values.reserve(256);
  labelScratch_.reserve(64);
}

// Many changes before one paint cost one request: while the pending flag is set, further calls
// return at once.
void ChartModel::touch() {
  if (repaintPending_) return;
  repaintPending_ = true;
  if (repaintRequest_) repaintRequest_();
}

// ---- curves ------------------------------------------------------------------------------

void ChartModel::Clear(int i) {
  // at() throws for an index without a curve; a negative one turns into a huge unsigned number and
  // throws too.
  auto& c = curves_.at(static_cast<std::size_t>(i));
  if (c.x.empty()) return;  // nothing to take away: no repaint for every pointer movement
  c.x.clear();
  c.y.clear();
  touch();
}

void ChartModel::AddPoint(int i, double x, double y) {
  auto& c = curves_.at(static_cast<std::size_t>(i));
  // x and y grow together, because the readers index both lists with one counter.
  c.x.push_back(x);
  c.y.push_back(y);
  touch();
}

void ChartModel::setCurveColor(int i, Rgb color) {
  auto& c = curves_.at(static_cast<std::size_t>(i));
  if (c.color == color) return;
  c.color = color;
  touch();
}

void ChartModel::markCurvesStale() {
  curvesStale_ = true;
  touch();
}

// Rebuilding waits until somebody needs the points, so several stale marks in a row lead to a
// single run of the builder.
void ChartModel::settleCurves() const {
  if (!curvesStale_) return;
  curvesStale_ = false;  // first: the builder reads and fills the curves through this model
  // The model is never a const object; only the view of it that asked is const.
  if (builder_) builder_();
}

// A line needs two points. The input handlers ask this first, so zooming and panning do nothing on
// an empty chart.
bool ChartModel::hasDrawableCurve() const {
  settleCurves();
  return std::any_of(curves_.begin(), curves_.end(), [](const ChartCurve& c) { return c.size() >= 2; });
}

void ChartModel::setBackgroundColor(Rgb color) {
  if (background_ == color) return;
  background_ = color;
  touch();
}

void ChartModel::setColorGrid(Rgb color) {
  if (grid_ == color) return;
  grid_ = color;
  touch();
}

void ChartModel::setDetails(bool on) {
  if (details_ == on) return;
  details_ = on;
  touch();
}

// ---- ranges and scale --------------------------------------------------------------------

void ChartModel::setRange(double& slot, double v) {
  if (slot == v) return;
  slot = v;
  invalidateLayout();
  touch();
}

void ChartModel::setMinXValue(double v) { setRange(rangeX_.min, v); }
// A maximum below zero is stored as 0, here and for Y; the minimum is taken as given.
void ChartModel::setMaxXValue(double v) { setRange(rangeX_.max, v <= 0 ? 0 : v); }
void ChartModel::setMinYValue(double v) { setRange(rangeY_.min, v); }
void ChartModel::setMaxYValue(double v) { setRange(rangeY_.max, v < 0 ? 0 : v); }

ValueRange ChartModel::centredView(ValueRange range, double centre) const {
  // With a range of 0 to 50 at 125 per cent the width is 40; around a centre of 45 that gives 25
  // to 65, which keptInside moves to 10 to 50.
  const double w = range.span() * 100.0 / scale_;
  return keptInside({centre - w / 2, centre + w / 2}, range);
}

void ChartModel::SetScale(int percent) {
  if (percent == scale_) return;
  const PixelPos p = stored_;
  const PlotArea& area = plotArea();
  // The value under the stored position must be read while the old scale and layout still hold. It
  // then becomes the centre of the new view, unless the edge of the range pushes the view aside.
  const ChartPoint c = p == kPlotCentre
                           ? PointToValue(area.left + area.width / 2.0, area.top + area.height / 2.0)
                           : PointToValue(p.x, p.y);
  scale_ = std::max(percent, 100);
  viewX_ = centredView(rangeX_, c.x);
  viewY_ = centredView(rangeY_, c.y);
  invalidateLayout();
  // The listener runs after the views are set and the old layout is dropped, so it can ask the
  // model for positions at the new scale. It is given the scale after the limit of 100, not the
  // requested one.
  if (OnScaleChange) OnScaleChange(scale_);
  touch();
}

void ChartModel::widenToData() {
  settleCurves();
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
  double minY = minX, maxY = -minX;
  for (const auto& c : curves_) {
    for (std::size_t k = 0; k < c.size(); ++k) {
      // A point with one unusable coordinate is left out whole, so its other coordinate does not
      // stretch the range either.
      if (!std::isfinite(c.x[k]) || !std::isfinite(c.y[k])) continue;
      minX = std::min(minX, c.x[k]);
      maxX = std::max(maxX, c.x[k]);
      minY = std::min(minY, c.y[k]);
      maxY = std::max(maxY, c.y[k]);
    }
  }
  if (minX > maxX) return;  // no finite point at all
  // The old limits take part in each comparison, so the ranges can grow here but do not shrink
  // when points go away.
  setMinXValue(std::min(rangeX_.min, minX));
  setMaxXValue(std::max(rangeX_.max, maxX));
  setMinYValue(std::min(rangeY_.min, minY));
  setMaxYValue(std::max(rangeY_.max, maxY));
}

void ChartModel::prepareForPaint() {
  // The paint under way answers every mark made here; no second paint is asked for.
  repaintPending_ = true;
  settleCurves();
  // While zoomed in the ranges stay as they are, and new points outside them widen them at the
  // first paint back at 100 per cent.
  if (scale_ == 100 && hasDrawableCurve()) widenToData();
}

// ---- pixels ------------------------------------------------------------------------------

void ChartModel::setSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  invalidateLayout();
  touch();
}

void ChartModel::setTextMetrics(int digitWidth, int lineHeight) {
  if (digitWidth == digitWidth_ && lineHeight == lineHeight_) return;
  // At least one pixel per digit keeps the X label spacing above zero; with zero, chooseTicks
  // would accept its smallest step for any span.
  digitWidth_ = std::max(1, digitWidth);
  lineHeight_ = std::max(1, lineHeight);
  invalidateLayout();
  touch();
}

const PlotArea& ChartModel::plotArea() const {
  ensureLayout();
  return plot_;
}
const AxisTicks& ChartModel::xTicks() const {
  ensureLayout();
  return xTicks_;
}
const AxisTicks& ChartModel::yTicks() const {
  ensureLayout();
  return yTicks_;
}

void ChartModel::appendTickLabel(std::string& out, double value, int decimals) const {
  // A tick that lands a rounding error off zero must not read "-0".
  if (std::fabs(value) < 1e-12) value = 0;
  format_.appendFixed(out, value, 1, decimals);
}

int ChartModel::labelChars(double value, int decimals) const {
  labelScratch_.clear();
  appendTickLabel(labelScratch_, value, decimals);
  return static_cast<int>(labelScratch_.size());
}

// The smallest step of 1, 2, 5 times a power of ten (from 0.001 up to ten times the power of
// ten that fits the range) that keeps neighbouring ticks far enough apart: 14 pixels on the Y
// axis, a label's width on the X axis. Failing that, the largest step.
void ChartModel::chooseTicks(AxisTicks& ticks, ValueRange view, int pixels, bool isX) const {
  ticks.values.clear();
  const double span = view.span();
  // Written as a negation so that a NaN span is turned away along with zero and negative ones; the
  // tick list then stays empty.
  if (!(span > 0) || !std::isfinite(span) || pixels <= 0) return;
  // A span of 50 gives 100 here. A Y view of 0 to 50 on 280 pixels needs a step of at least 14 *
  // 50 / 280 = 2.5, so 1 and 2 fail and 5 is taken, with no decimals.
  const double largest = powerOfTen(static_cast<int>(std::floor(std::log10(span))) + 1);
  static constexpr int kMantissas[] = {1, 2, 5};
  double step = 0.001;
  int decimals = 3;
  bool done = false;
  for (int e = -3; !done && e < 308; ++e) {
    for (int m : kMantissas) {
      const double candidate = m * powerOfTen(e);
      if (candidate > largest * (1 + 1e-9) && !(e == -3 && m == 1)) {
        done = true;
        break;
      }
      step = candidate;
      decimals = std::max(0, -e);
      double spacing = kMinYTickSpacing;
      if (isX) {
        // The labels at both ends of the view stand for the widest one, and the extra character is
        // the gap between neighbours.
        const int chars = std::max(labelChars(view.min, decimals), labelChars(view.max, decimals));
        spacing = (chars + 1) * digitWidth_;
      }
      // step * pixels / span >= spacing, without the division's rounding at the boundary.
      if (step * pixels >= spacing * span * (1 - 1e-12)) {
        done = true;
        break;
      }
    }
  }
  ticks.step = step;
  ticks.decimals = decimals;
  // Ticks are whole multiples of the step, so rounding errors do not add up along the axis. The
  // small allowance keeps a tick on the edge: 0.3 / 0.1 comes out just below 3, and a plain floor
  // would lose the last one.
  const double first = std::ceil(view.min / step - 1e-9);
  const double last = std::floor(view.max / step + 1e-9);
  for (double i = first; i <= last && ticks.values.size() < kMaxTicks; ++i) ticks.values.push_back(i * step);
}

void ChartModel::ensureLayout() const {
  if (layoutValid_) return;
  layoutValid_ = true;
  const int top = lineHeight_ / 2 + 3;
  const int bottom = lineHeight_ + 6;
  const int right = 2 * digitWidth_ + 6;
  plot_.top = top;
  plot_.height = std::max(0, height_ - top - bottom);
  chooseTicks(yTicks_, viewY(), plot_.height, false);
  int yChars = 1;
  if (!yTicks_.values.empty()) {
    yChars = std::max(labelChars(yTicks_.values.front(), yTicks_.decimals),
                      labelChars(yTicks_.values.back(), yTicks_.decimals));
  }
  plot_.left = yChars * digitWidth_ + 8;
  plot_.width = std::max(0, width_ - plot_.left - right);
  chooseTicks(xTicks_, viewX(), plot_.width, true);
}

ChartPoint ChartModel::PointToValue(double px, double py) const {
  const PlotArea& p = plotArea();
  const ValueRange vx = viewX(), vy = viewY();
  ChartPoint r;
  // An area without width or height answers with the middle of the view instead of dividing by
  // zero. Pixel rows count downwards, so Y is measured from the view's maximum.
  r.x = p.width > 0 ? vx.min + (px - p.left) * vx.span() / p.width : (vx.min + vx.max) / 2;
  r.y = p.height > 0 ? vy.max - (py - p.top) * vy.span() / p.height : (vy.min + vy.max) / 2;
  return r;
}

double ChartModel::xToPixel(double x) const {
  const PlotArea& p = plotArea();
  const ValueRange v = viewX();
  if (!(v.span() > 0)) return p.left + p.width / 2.0;
  return p.left + (x - v.min) * p.width / v.span();
}

double ChartModel::yToPixel(double y) const {
  const PlotArea& p = plotArea();
  const ValueRange v = viewY();
  if (!(v.span() > 0)) return p.top + p.height / 2.0;
  return p.top + (v.max - y) * p.height / v.span();
}

void ChartModel::panByPixels(double dx, double dy) {
  const PlotArea& p = plotArea();
  if (scale_ <= 100 || p.empty()) return;
  ValueRange vx = viewX_, vy = viewY_;
  // The picture follows the pointer: on a plot 200 pixels wide showing 10 to 50, a move of 20 to
  // the right shifts the view by -4, to 6 to 46. Y has the opposite sign because pixels grow
  // downwards.
  const double sx = -dx * vx.span() / p.width;
  const double sy = dy * vy.span() / p.height;
  vx = keptInside({vx.min + sx, vx.max + sx}, rangeX_);
  vy = keptInside({vy.min + sy, vy.max + sy}, rangeY_);
  // At the edge of the range nothing moves, and no repaint is asked for.
  if (vx == viewX_ && vy == viewY_) return;
  viewX_ = vx;
  viewY_ = vy;
  invalidateLayout();
  touch();
}

// ---- the operator ------------------------------------------------------------------------

void ChartModel::setFocused(bool focused) { focused_ = focused; }

// A press on an unfocused chart just takes the focus and returns true; its release is swallowed as
// well, so that click does not zoom.
bool ChartModel::mousePress(ChartButton button, int x, int y) {
  if (!focused_) {
    focused_ = true;
    swallowRelease_ = true;
    pressed_.reset();
    return true;
  }
  pressed_ = button;
  dragging_ = false;
  pressX_ = lastX_ = x;
  pressY_ = lastY_ = y;
  return false;
}

void ChartModel::mouseMove(int x, int y, bool leftDown) {
  if (pressed_ != ChartButton::Left || !leftDown) return;
  if (!dragging_) {
    // Until the threshold is passed the last position stays at the press point, so the first pan
    // covers the whole distance and the curve does not lag behind the pointer.
    if (std::abs(x - pressX_) + std::abs(y - pressY_) < kDragThreshold) return;
    dragging_ = true;
  }
  if (hasDrawableCurve()) {
    stored_ = {x, y};
    panByPixels(x - lastX_, y - lastY_);
  }
  lastX_ = x;
  lastY_ = y;
}

void ChartModel::mouseRelease(ChartButton button, int x, int y) {
  if (swallowRelease_) {
    swallowRelease_ = false;
    return;
  }
  if (pressed_ != button) return;
  // Kept before the state is reset: the release that ends a drag must not zoom as a click would.
  const bool wasDrag = dragging_;
  pressed_.reset();
  dragging_ = false;
  if (wasDrag || !hasDrawableCurve()) return;
  stored_ = {x, y};
  switch (button) {
    case ChartButton::Left: SetScale(scale_ + StepScale); break;
    // Zooming out stops at 100, and at 100 already SetScale finds nothing to change.
    case ChartButton::Right: SetScale(std::max(scale_ - StepScale, 100)); break;
    case ChartButton::Middle: SetScale(100); break;
  }
}

void ChartModel::wheel(int x, int y, bool towardsOperator) {
  if (!hasDrawableCurve()) return;
  stored_ = {x, y};
  SetScale(std::max(scale_ + (towardsOperator ? StepScale / 2 : -StepScale / 2), 100));
}

bool ChartModel::keyPress(ChartKey key, bool ctrl) {
  if (!hasDrawableCurve()) return false;
  const PlotArea& p = plotArea();
  // An arrow key pans by 10 pixels, or with Ctrl by a whole plot area.
  const double stepX = ctrl ? p.width : 10, stepY = ctrl ? p.height : 10;
  switch (key) {
    case ChartKey::KeypadPlus:
      stored_ = kPlotCentre;
      SetScale(scale_ + StepScale);
      return true;
    case ChartKey::KeypadMinus:
      if (scale_ <= 100) return false;
      stored_ = kPlotCentre;
      SetScale(std::max(scale_ - StepScale, 100));
      return true;
    // The stored position needs no reset here: at 100 the view is as wide as the range, so any
    // centre ends in the same place.
    case ChartKey::KeypadMultiply: SetScale(100); return true;
    case ChartKey::Left: panByPixels(stepX, 0); break;
    case ChartKey::Right: panByPixels(-stepX, 0); break;
    case ChartKey::Up: panByPixels(0, stepY); break;
    case ChartKey::Down: panByPixels(0, -stepY); break;
  }
  // At 100 per cent there is nothing to pan, so the arrow keys are reported as not used.
  return scale_ > 100;
}

}  // namespace inc
