#include "gui/line_layer.h"

#include <QPaintEngine>
#include <cmath>
#include <cstring>

namespace inc::gui {

bool LineLayer::suits(const QPainter& p) {
  const QPaintEngine* engine = p.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  // A widget inside a window paints at its offset in the window's image: a whole-pixel shift
  // keeps one chart pixel on one device pixel, and the layer's image is shifted with it.
  const QTransform& t = p.deviceTransform();
  return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
}

PixelCanvas& LineLayer::begin(const QRect& area) {
  if (image_.size() != area.size()) {
    image_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
  }
  area_ = area;
  auto* pixels = reinterpret_cast<std::uint32_t*>(image_.bits());
  canvas_.emplace(pixels, image_.width(), image_.height(), image_.bytesPerLine() / 4, area.left(),
                  area.top());
  return *canvas_;
}

void LineLayer::end(QPainter& p) {
  if (!canvas_) return;
  const int first = canvas_->firstDrawnRow() - area_.top(), last = canvas_->lastDrawnRow() - area_.top();
  if (first <= last) {
    const QRect rows(0, first, image_.width(), last - first + 1);
    p.drawImage(QPoint(area_.left(), area_.top() + first), image_, rows);
    // The rows are contiguous in the image: one clear for all of them.
    std::memset(image_.scanLine(first), 0, static_cast<std::size_t>(image_.bytesPerLine()) * rows.height());
  }
  canvas_.reset();
}

}  // namespace inc::gui
