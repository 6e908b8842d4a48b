#pragma once
// Draws a ChartModel with QPainter: background, dotted grid, tick labels, the curves cut to the
// plot area, and point markers when Details is on; a curve with more points than pixel columns
// is drawn column by column into a layer instead (see Strokes). Used by the chart widget and by
// anything that renders the chart into an image.
#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <vector>

#include "core/graph/chart_model.h"
#include "core/graph/clip.h"
#include "core/graph/pixel_lines.h"
#include "gui/line_layer.h"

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

  // How the curves and their markers are put on the chart.
  enum class Strokes {
    // A thin curve with more points than pixel columns, and its markers, drawn column by
    // column into a layer (ColumnSpans, LineLayer) where the painter has one device pixel per
    // chart pixel; the rest as ReducedToColumns. The default.
    Fastest,
    // QPainter's strokes, a curve with more points than pixel columns reduced to what each
    // column shows first, and the markers of a column filled together.
    ReducedToColumns,
    // QPainter strokes every segment and fills every marker on its own: the picture the
    // others must look like.
    EverySegment,
  };
  void setStrokes(Strokes s) { strokes_ = s; }

 private:
  void paintGrid(QPainter& p, const ChartModel& model);
  void paintLabels(QPainter& p, const ChartModel& model, const QColor& textColor);
  void paintCurve(QPainter& p, const ChartModel& model, int index);
  void paintMarkers(QPainter& p, const ChartModel& model, int index);
  // Whether the curve goes into the layer this paint.
  bool inLayer(const ChartCurve& c, const PlotArea& a) const;
  void spanCurve(const ChartCurve& c, const PlotArea& a, const ClipRect& box);
  void layerMarkers(const ChartCurve& c, const PlotArea& a);
  void strokePolyline(QPainter& p, const ClipRect& box);
  void flushRun(QPainter& p);
  void flushMarkerColumn();
  // Lays the layer's pixels down now, so that what QPainter draws next lies over them.
  void putLayerDown(QPainter& p);

  // Reused on every paint: a curve's points in pixels (reduced to what each pixel column
  // shows when there are more points than columns and QPainter strokes it), one polyline of
  // it at a time,
  // the marker centres of one pixel column and the curve's marker squares.
  std::vector<QPointF> pixels_, scratch_, run_;
  std::vector<int> markerRows_;
  std::vector<QRect> markerRects_;
  int markerColumn_ = 0;
  std::string label_;
  Strokes strokes_ = Strokes::Fastest;
  LineLayer layer_;
  QRect layerArea_;
  ColumnSpans spans_;
};

}  // namespace inc::gui
