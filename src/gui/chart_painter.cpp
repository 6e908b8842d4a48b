#include "gui/chart_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/graph/clip.h"
#include "gui/qt_text.h"

namespace inc::gui {
namespace {
int brightness(const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; }
}  // namespace

QColor scaleColor(const QColor& background, const QColor& preferred) {
  constexpr int kLeastDifference = 100;  // of 255: text closer than this to the background fades
  const int b = brightness(background);
  if (std::abs(brightness(preferred) - b) >= kLeastDifference) return preferred;
  return b < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void ChartPainter::paint(QPainter& p, const ChartModel& m, const QColor& preferredText) {
  const QColor textColor = scaleColor(toQColor(m.backgroundColor()), preferredText);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(0, 0, m.width(), m.height()), toQColor(m.backgroundColor()));
  const PlotArea& a = m.plotArea();
  if (!a.empty()) {
    paintGrid(p, m);
    paintLabels(p, m, textColor);
    p.setPen(QPen(textColor, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(a.left, a.top, a.width, a.height);
    const QRect plot(a.left, a.top, a.width + 1, a.height + 1);
    p.setClipRect(plot);
    if (strokes_ == Strokes::Fastest && LineLayer::suits(p)) {
      layerArea_ = plot;
      layer_.begin(plot);
    }
    // In curve order: a later curve is drawn over an earlier one.
    for (int i = 0; i < ChartModel::kCurveCount; ++i) {
      paintCurve(p, m, i);
      paintMarkers(p, m, i);
    }
    layer_.end(p);
    p.setClipping(false);
  }
  p.restore();
}

void ChartPainter::paintGrid(QPainter& p, const ChartModel& m) {
  const PlotArea& a = m.plotArea();
  p.setPen(QPen(toQColor(m.ColorGrid()), 0, Qt::DotLine));
  for (double v : m.xTicks().values) {
    const int x = static_cast<int>(std::lround(m.xToPixel(v)));
    if (x > a.left && x < a.left + a.width) p.drawLine(x, a.top, x, a.top + a.height);
  }
  for (double v : m.yTicks().values) {
    const int y = static_cast<int>(std::lround(m.yToPixel(v)));
    if (y > a.top && y < a.top + a.height) p.drawLine(a.left, y, a.left + a.width, y);
  }
}

void ChartPainter::paintLabels(QPainter& p, const ChartModel& m, const QColor& textColor) {
  const PlotArea& a = m.plotArea();
  const int lh = m.lineHeight();
  p.setPen(textColor);
  const AxisTicks& y = m.yTicks();
  for (double v : y.values) {
    label_.clear();
    m.appendTickLabel(label_, v, y.decimals);
    const int py = static_cast<int>(std::lround(m.yToPixel(v)));
    p.drawText(QRect(0, py - lh / 2, a.left - 4, lh), Qt::AlignRight | Qt::AlignVCenter, qs(label_));
  }
  const AxisTicks& x = m.xTicks();
  const int half = 8 * m.digitWidth();
  for (double v : x.values) {
    label_.clear();
    m.appendTickLabel(label_, v, x.decimals);
    const int px = static_cast<int>(std::lround(m.xToPixel(v)));
    p.drawText(QRect(px - half, a.top + a.height + 3, 2 * half, lh), Qt::AlignHCenter | Qt::AlignTop,
               qs(label_));
  }
}

void ChartPainter::flushRun(QPainter& p) {
  if (run_.size() >= 2) p.drawPolyline(run_.data(), static_cast<int>(run_.size()));
  run_.clear();
}

void ChartPainter::putLayerDown(QPainter& p) {
  if (!layer_.active()) return;
  const QRect area = layerArea_;
  layer_.end(p);
  layer_.begin(area);
}

namespace {

bool isFinite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Whether a marker centred at (x, y) reaches into the plot area (false for NaN).
bool markerShows(double x, double y, const PlotArea& a) {
  return x >= a.left - 2 && x <= a.left + a.width + 2 && y >= a.top - 2 && y <= a.top + a.height + 2;
}

// std::lround(x) for a coordinate near the plot, without a call into the maths library.
int nearestPixel(double x) { return x >= 0 ? static_cast<int>(x + 0.5) : static_cast<int>(std::lround(x)); }

// floor(x) for a pixel coordinate, without a call into the maths library per point.
double pixelColumn(double x) {
  if (x >= 0 && x < 1e15) return static_cast<double>(static_cast<long long>(x));
  return std::floor(x);
}

// Reduces `points` (pixels, x ascending) to what each pixel column shows: its first, lowest,
// highest and last point, in the order they came. Between the lowest and the highest the
// column is stroked as its own segments stroke it, and the first and the last keep the steps
// to the neighbouring columns where they were. A point off the number line (a non-finite
// value) stays as the break it makes.
void reduceToColumns(std::vector<QPointF>& points, std::vector<QPointF>& out) {
  out.clear();
  const std::size_t n = points.size();
  std::size_t k = 0;
  while (k < n) {
    if (!isFinite(points[k])) {
      out.push_back(points[k++]);
      continue;
    }
    std::size_t runEnd = k;
    while (runEnd < n && isFinite(points[runEnd])) ++runEnd;
    std::size_t lastKept = k;
    out.push_back(points[k]);
    for (std::size_t begin = k; begin < runEnd;) {
      // The pixel column a point is drawn in (aliased strokes fill the pixel right of a point).
      const double column = pixelColumn(points[begin].x());
      std::size_t lo = begin, hi = begin, end = begin + 1;
      for (; end < runEnd && pixelColumn(points[end].x()) == column; ++end) {
        if (points[end].y() < points[lo].y()) lo = end;
        if (points[end].y() > points[hi].y()) hi = end;
      }
      for (std::size_t keep : {begin, std::min(lo, hi), std::max(lo, hi), end - 1}) {
        if (keep != lastKept) out.push_back(points[keep]);
        lastKept = keep;
      }
      begin = end;
    }
    if (runEnd - 1 != lastKept) out.push_back(points[runEnd - 1]);
    k = runEnd;
  }
  points.swap(out);
}

}  // namespace

void ChartPainter::paintCurve(QPainter& p, const ChartModel& m, int index) {
  const ChartCurve& c = m.curve(index);
  if (c.size() < 2) return;
  const PlotArea& a = m.plotArea();
  const ValueRange vx = m.viewX(), vy = m.viewY();
  if (!(vx.span() > 0) || !(vy.span() > 0)) return;
  const double sx = a.width / vx.span(), sy = a.height / vy.span();
  const ClipRect box{a.left - 1.0, a.top - 1.0, a.left + a.width + 1.0, a.top + a.height + 1.0};
  pixels_.resize(c.size());
  for (std::size_t k = 0; k < c.size(); ++k)
    pixels_[k] = QPointF(a.left + (c.x[k] - vx.min) * sx, a.top + (vy.max - c.y[k]) * sy);
  if (inLayer(c, a)) {
    spanCurve(c, a, box);
    if (m.Details() || c.markers) layerMarkers(c, a);
    return;
  }
  putLayerDown(p);  // QPainter's strokes lie over the curves before them
  p.setPen(QPen(toQColor(c.color), c.width));
  // QPainter's stroking costs per segment and the pixels show at most a few per column.
  if (strokes_ != Strokes::EverySegment && c.size() > static_cast<std::size_t>(a.width)) {
    reduceToColumns(pixels_, scratch_);
  }
  strokePolyline(p, box);
}

bool ChartPainter::inLayer(const ChartCurve& c, const PlotArea& a) const {
  return layer_.active() && c.width <= 1 && c.size() > static_cast<std::size_t>(a.width);
}

void ChartPainter::spanCurve(const ChartCurve& c, const PlotArea& a, const ClipRect& box) {
  spans_.begin(a.left, a.width + 1);
  spans_.addPolyline(pixels_.data(), pixels_.size(), box);
  PixelCanvas& canvas = layer_.canvas();
  const std::uint32_t colour = layerColour(toQColor(c.color));
  spans_.forEachColumn(
      [&](int x, int first, int last) { canvas.fill(x, first, 1, last - first + 1, colour); });
}

// The same squares as paintMarkers fills, straight into the layer from the curve's pixels.
void ChartPainter::layerMarkers(const ChartCurve& c, const PlotArea& a) {
  PixelCanvas& canvas = layer_.canvas();
  const std::uint32_t colour = layerColour(toQColor(c.color));
  for (const QPointF& point : pixels_) {
    const double x = point.x(), y = point.y();
    if (!markerShows(x, y, a)) continue;
    canvas.fillSquare3(nearestPixel(x), nearestPixel(y), colour);
  }
}

void ChartPainter::strokePolyline(QPainter& p, const ClipRect& box) {
  run_.clear();
  for (std::size_t k = 1; k < pixels_.size(); ++k) {
    double x0 = pixels_[k - 1].x(), y0 = pixels_[k - 1].y(), x1 = pixels_[k].x(), y1 = pixels_[k].y();
    if (!clipSegment(x0, y0, x1, y1, box)) {
      flushRun(p);
      continue;
    }
    // A segment that starts where the last one ended continues its polyline.
    // (Exactly: QPointF's own comparison is fuzzy, and slow for a test made per segment.)
    if (run_.empty() || run_.back().x() != x0 || run_.back().y() != y0) {
      flushRun(p);
      run_.emplace_back(x0, y0);
    }
    run_.emplace_back(x1, y1);
  }
  flushRun(p);
}

// Markers are 3 x 3 squares of one colour: the squares of one pixel column whose centres lie
// at most three rows apart touch or overlap, so they are filled as one rectangle. The pixels
// are the same as square by square; the fills are at most a few per column.
void ChartPainter::flushMarkerColumn() {
  if (markerRows_.empty()) return;
  std::sort(markerRows_.begin(), markerRows_.end());
  int top = markerRows_.front(), bottom = top;
  for (int row : markerRows_) {
    if (row - bottom > 3) {
      markerRects_.emplace_back(markerColumn_ - 1, top - 1, 3, bottom - top + 3);
      top = row;
    }
    bottom = row;
  }
  markerRects_.emplace_back(markerColumn_ - 1, top - 1, 3, bottom - top + 3);
  markerRows_.clear();
}

void ChartPainter::paintMarkers(QPainter& p, const ChartModel& m, int index) {
  const ChartCurve& c = m.curve(index);
  if (c.size() < 2 || !(m.Details() || c.markers)) return;
  const PlotArea& a = m.plotArea();
  if (inLayer(c, a)) return;  // drawn with the curve
  const ValueRange vx = m.viewX(), vy = m.viewY();
  if (!(vx.span() > 0) || !(vy.span() > 0)) return;
  const double sx = a.width / vx.span(), sy = a.height / vy.span();
  const QColor color = toQColor(c.color);
  markerRows_.clear();
  markerRects_.clear();
  for (std::size_t k = 0; k < c.size(); ++k) {
    const double x = a.left + (c.x[k] - vx.min) * sx, y = a.top + (vy.max - c.y[k]) * sy;
    if (!markerShows(x, y, a)) continue;
    const int column = nearestPixel(x);
    if (strokes_ == Strokes::EverySegment) {
      p.fillRect(column - 1, nearestPixel(y) - 1, 3, 3, color);
      continue;
    }
    if (column != markerColumn_) flushMarkerColumn();
    markerColumn_ = column;
    markerRows_.push_back(nearestPixel(y));
  }
  flushMarkerColumn();
  if (markerRects_.empty()) return;
  // One call for all the curve's squares: a fill a call costs more than the pixels it fills.
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRects(markerRects_.data(), static_cast<int>(markerRects_.size()));
  p.restore();
}

}  // namespace inc::gui
