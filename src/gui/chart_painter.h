#pragma once
// Draws a ChartModel with QPainter: background, dotted grid, tick labels, the curves cut to the
// plot area, and point markers when Details is on. Used by the chart widget and by anything
// that renders the chart into an image.
#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <vector>

#include "core/graph/chart_model.h"
#include "core/graph/clip.h"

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

  // Whether curves with more points than pixel columns are reduced before stroking, and the
  // markers of a pixel column filled together (on by default; off draws every segment and
  // every marker on its own, the picture the reduction must look like).
  void setReduceToColumns(bool on) { reduce_ = on; }

 private:
  void paintGrid(QPainter& p, const ChartModel& model);
  void paintLabels(QPainter& p, const ChartModel& model, const QColor& textColor);
  void paintCurve(QPainter& p, const ChartModel& model, int index);
  void paintMarkers(QPainter& p, const ChartModel& model, int index);
  void strokePolyline(QPainter& p, const ClipRect& box);
  void flushRun(QPainter& p);
  void flushMarkerColumn();

  // Reused on every paint: a curve's points in pixels (reduced to what each pixel column
  // shows when there are more points than columns), one polyline of it at a time,
  // the marker centres of one pixel column and the curve's marker squares.
  std::vector<QPointF> pixels_, scratch_, run_;
  std::vector<int> markerRows_;
  std::vector<QRect> markerRects_;
  int markerColumn_ = 0;
  std::string label_;
  bool reduce_ = true;
};

}  // namespace inc::gui
