#pragma once
// Draws a ChartModel with QPainter: background, dotted grid, tick labels, the curves cut to the
// plot area, and point markers when Details is on. Used by the chart widget and by anything
// that renders the chart into an image.
#include <QColor>
#include <QPainter>
#include <QPolygonF>

#include "core/graph/chart_model.h"

namespace inc::gui {

inline QColor toQColor(Rgb c) { return QColor(rgbRed(c), rgbGreen(c), rgbBlue(c)); }
inline Rgb fromQColor(const QColor& c) { return makeRgb(c.red(), c.green(), c.blue()); }

// The colour of the scale (tick labels and frame) on `background`: `preferred` where it stands
// out, else white on a dark background and black on a light one.
QColor scaleColor(const QColor& background, const QColor& preferred);

class ChartPainter {
 public:
  // Paints the whole chart area (model.width() x model.height()); labels and frame in
  // `textColor`, or in a colour that stands out from the background where it would not.
  // The model must have been prepared for this paint (ChartModel::prepareForPaint).
  void paint(QPainter& p, const ChartModel& model, const QColor& textColor);

 private:
  void paintGrid(QPainter& p, const ChartModel& model);
  void paintLabels(QPainter& p, const ChartModel& model, const QColor& textColor);
  void paintCurve(QPainter& p, const ChartModel& model, int index);
  void paintMarkers(QPainter& p, const ChartModel& model, int index);
  void flushRun(QPainter& p);

  QPolygonF run_;  // reused: one polyline of a curve at a time
  std::string label_;
};

}  // namespace inc::gui
