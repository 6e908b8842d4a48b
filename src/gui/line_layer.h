#pragma once
// A transparent layer over the plot that dense curves and their markers are drawn into pixel by
// pixel (PixelCanvas), then laid over the chart with one drawImage of the rows they touched.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <optional>

#include "core/graph/pixel_lines.h"

namespace inc::gui {

class LineLayer {
 public:
  // Whether the layer can stand in for `p`'s own strokes: one device pixel per chart pixel on a
  // raster device (shifted by whole pixels at most). A scaled painter (high DPI) or a vector
  // device keeps QPainter's strokes.
  static bool suits(const QPainter& p);

  // Starts drawing over `area` (chart pixels); the layer is transparent.
  PixelCanvas& begin(const QRect& area);
  // Lays what was drawn since begin() over `p` and leaves the layer transparent again.
  void end(QPainter& p);
  bool active() const { return canvas_.has_value(); }
  PixelCanvas& canvas() { return *canvas_; }

 private:
  QImage image_;  // kept between paints, cleared where drawn
  QRect area_;
  std::optional<PixelCanvas> canvas_;
};

// An opaque colour as the layer holds it (premultiplied ARGB).
inline std::uint32_t layerColour(const QColor& c) { return 0xFF000000u | (c.rgb() & 0xFFFFFFu); }

}  // namespace inc::gui
