#include "gui/chart_painter.h"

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
    p.setClipRect(QRect(a.left, a.top, a.width + 1, a.height + 1));
    // In curve order: a later curve is drawn over an earlier one.
    for (int i = 0; i < ChartModel::kCurveCount; ++i) {
      paintCurve(p, m, i);
      paintMarkers(p, m, i);
    }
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
  if (run_.size() >= 2) p.drawPolyline(run_);
  run_.clear();
}

void ChartPainter::paintCurve(QPainter& p, const ChartModel& m, int index) {
  const ChartCurve& c = m.curve(index);
  if (c.size() < 2) return;
  const PlotArea& a = m.plotArea();
  const ValueRange vx = m.viewX(), vy = m.viewY();
  if (!(vx.span() > 0) || !(vy.span() > 0)) return;
  const double sx = a.width / vx.span(), sy = a.height / vy.span();
  const ClipRect box{a.left - 1.0, a.top - 1.0, a.left + a.width + 1.0, a.top + a.height + 1.0};
  p.setPen(QPen(toQColor(c.color), c.width));
  run_.clear();
  double px = a.left + (c.x[0] - vx.min) * sx;
  double py = a.top + (vy.max - c.y[0]) * sy;
  for (std::size_t k = 1; k < c.size(); ++k) {
    const double nx = a.left + (c.x[k] - vx.min) * sx;
    const double ny = a.top + (vy.max - c.y[k]) * sy;
    double x0 = px, y0 = py, x1 = nx, y1 = ny;
    px = nx;
    py = ny;
    if (!clipSegment(x0, y0, x1, y1, box)) {
      flushRun(p);
      continue;
    }
    // A segment that starts where the last one ended continues its polyline.
    if (run_.isEmpty() || run_.constLast() != QPointF(x0, y0)) {
      flushRun(p);
      run_.append(QPointF(x0, y0));
    }
    run_.append(QPointF(x1, y1));
  }
  flushRun(p);
}

void ChartPainter::paintMarkers(QPainter& p, const ChartModel& m, int index) {
  const ChartCurve& c = m.curve(index);
  if (c.size() < 2 || !(m.Details() || c.markers)) return;
  const PlotArea& a = m.plotArea();
  const QColor color = toQColor(c.color);
  for (std::size_t k = 0; k < c.size(); ++k) {
    const double x = m.xToPixel(c.x[k]), y = m.yToPixel(c.y[k]);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (x < a.left - 2 || x > a.left + a.width + 2 || y < a.top - 2 || y > a.top + a.height + 2) continue;
    p.fillRect(static_cast<int>(std::lround(x)) - 1, static_cast<int>(std::lround(y)) - 1, 3, 3, color);
  }
}

}  // namespace inc::gui
