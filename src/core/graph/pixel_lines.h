#pragma once
// A dense curve (more points than pixel columns) drawn column by column into a 32-bit pixel
// buffer. A stroker spends a few hundred instructions on every segment, though most segments
// of such a curve lie inside one pixel column; here a point costs a few comparisons, and the
// paint follows the chart's pixels rather than its points.
//
// What a column shows: the rows the curve passes through inside it, from its lowest to its
// highest point there (where it enters and leaves the column included, so that neighbouring
// columns join): the rows whose centres lie in that range, or, where the range lies between
// two centres, the row in its middle. That is the picture a one-pixel pen leaves of a curve
// that crosses each column many times.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/graph/clip.h"

namespace inc {

// The rows a curve covers in each pixel column of [left, left + width).
class ColumnSpans {
 public:
  // Starts a curve; storage is kept from one curve to the next.
  void begin(int left, int width);
  // The segments between `count` points (anything with x() and y(), in pixels), each cut to
  // `box` first (a box near the columns, such as the plot area); a point that is not finite
  // breaks the curve there.
  template <class Point>
  void addPolyline(const Point* points, std::size_t count, const ClipRect& box) {
    // Consecutive segments mostly stay in one column: its range is kept here and stored when
    // the curve moves on (through memory, each segment would wait for the last one's store).
    constexpr int kNone = std::numeric_limits<int>::min();
    int column = kNone;
    double lo = 0, hi = 0;
    for (std::size_t k = 1; k < count; ++k) {
      double x0 = points[k - 1].x(), y0 = points[k - 1].y(), x1 = points[k].x(), y1 = points[k].y();
      if (!clipSegment(x0, y0, x1, y1, box)) continue;
      const int first = floorInt(x0) - left_, last = floorInt(x1) - left_;
      if (first == last && first == column) {
        lo = std::min(lo, std::min(y0, y1));
        hi = std::max(hi, std::max(y0, y1));
        continue;
      }
      extend(column, lo, hi);
      if (first == last) {
        column = first;
        lo = std::min(y0, y1);
        hi = std::max(y0, y1);
      } else {
        column = kNone;
        addAcrossColumns(x0, y0, x1, y1);
      }
    }
    extend(column, lo, hi);
  }
  // Calls fill(column, firstRow, lastRow) for every column the curve covers, left to right.
  template <class Fill>
  void forEachColumn(Fill&& fill) const {
    for (int c = 0; c < width_; ++c) {
      if (lo_[c] > hi_[c]) continue;
      const Rows rows = rowsOf(lo_[c], hi_[c]);
      fill(left_ + c, rows.first, rows.last);
    }
  }

 private:
  struct Rows {
    int first, last;
  };
  static Rows rowsOf(double lo, double hi);
  // floor(v) for pixel coordinates (well inside an int), without a call into the maths library.
  static int floorInt(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i);
  }
  void extend(int column, double ya, double yb) {
    if (column < 0 || column >= width_) return;
    double& lo = lo_[static_cast<std::size_t>(column)];
    double& hi = hi_[static_cast<std::size_t>(column)];
    lo = std::min(lo, std::min(ya, yb));
    hi = std::max(hi, std::max(ya, yb));
  }
  void addAcrossColumns(double x0, double y0, double x1, double y1);

  int left_ = 0, width_ = 0;
  std::vector<double> lo_, hi_;  // per column; lo > hi where the curve does not pass
};

// Pixels of a 32-bit image in chart coordinates, for filling what ColumnSpans and the point
// markers ask for; remembers which rows it touched.
class PixelCanvas {
 public:
  // `pixels` holds `height` rows of `width` pixels, `stride` pixels apart; pixel (0, 0) of the
  // canvas is pixel (`left`, `top`) of the chart.
  PixelCanvas(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride, int left, int top)
      : pixels_(pixels), width_(width), height_(height), stride_(stride), left_(left), top_(top) {}

  // The rows drawn into so far, in chart pixels; none when firstDrawnRow() > lastDrawnRow().
  int firstDrawnRow() const { return firstRow_ + top_; }
  int lastDrawnRow() const { return lastRow_ + top_; }

  // The pixels [x, x + w) x [y, y + h), cut to the canvas.
  void fill(int x, int y, int w, int h, std::uint32_t colour);
  // The 3 x 3 square around (x, y): a point marker. Called per point of a dense curve.
  void fillSquare3(int x, int y, std::uint32_t colour) {
    const int cx = x - left_, cy = y - top_;
    if (cx < 1 || cy < 1 || cx > width_ - 2 || cy > height_ - 2) {
      fill(x - 1, y - 1, 3, 3, colour);  // at an edge: cut
      return;
    }
    for (std::uint32_t* line = pixels_ + (cy - 1) * stride_ + cx - 1;
         line != pixels_ + (cy + 2) * stride_ + cx - 1; line += stride_) {
      line[0] = line[1] = line[2] = colour;
    }
    if (cy - 1 < firstRow_) firstRow_ = cy - 1;
    if (cy + 1 > lastRow_) lastRow_ = cy + 1;
  }

 private:
  std::uint32_t* pixels_;
  int width_, height_;
  std::ptrdiff_t stride_;
  int left_, top_;
  int firstRow_ = height_, lastRow_ = -1;
};

}  // namespace inc
