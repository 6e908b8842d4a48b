#include "core/graph/pixel_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inc {

void ColumnSpans::begin(int left, int width) {
  left_ = left;
  width_ = std::max(width, 0);
  lo_.assign(static_cast<std::size_t>(width_), std::numeric_limits<double>::infinity());
  hi_.assign(static_cast<std::size_t>(width_), -std::numeric_limits<double>::infinity());
}

void ColumnSpans::addAcrossColumns(double x0, double y0, double x1, double y1) {
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // In each column, the part between where the segment enters it and where it leaves.
  const double slope = (y1 - y0) / (x1 - x0);
  const int from = std::max(floorInt(x0) - left_, 0), to = std::min(floorInt(x1) - left_, width_ - 1);
  for (int c = from; c <= to; ++c) {
    const double xa = std::max(x0, static_cast<double>(left_ + c));
    const double xb = std::min(x1, static_cast<double>(left_ + c + 1));
    extend(c, y0 + (xa - x0) * slope, y0 + (xb - x0) * slope);
  }
}

ColumnSpans::Rows ColumnSpans::rowsOf(double lo, double hi) {
  // Rows r whose centre r + 0.5 lies in [lo, hi].
  const int first = -floorInt(-(lo - 0.5)), last = floorInt(hi - 0.5);
  if (first <= last) return {first, last};
  const int middle = floorInt((lo + hi) / 2);
  return {middle, middle};
}

void PixelCanvas::fill(int x, int y, int w, int h, std::uint32_t colour) {
  const int x0 = std::max(x - left_, 0), x1 = std::min(x - left_ + w, width_);
  const int y0 = std::max(y - top_, 0), y1 = std::min(y - top_ + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  // Columns and markers are a few pixels wide: plain loops beat a fill call per row.
  for (std::uint32_t* line = pixels_ + y0 * stride_; line != pixels_ + y1 * stride_; line += stride_) {
    for (int x = x0; x < x1; ++x) line[x] = colour;
  }
  firstRow_ = std::min(firstRow_, y0);
  lastRow_ = std::max(lastRow_, y1 - 1);
}

}  // namespace inc
