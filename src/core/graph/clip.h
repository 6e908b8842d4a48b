#pragma once
// Cutting a line segment to a rectangle (Liang-Barsky), in pixel coordinates. The chart cuts
// every segment of a curve to the plot area itself rather than handing far-off coordinates to
// the painter: a zoomed chart can put points millions of pixels away.
#include <cmath>

namespace inc {

struct ClipRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

inline bool insideClipRect(double x, double y, const ClipRect& r) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;  // false for NaN
}

// Shortens (x0, y0) - (x1, y1) to its part inside `r`; false when no part is inside.
inline bool clipSegment(double& x0, double& y0, double& x1, double& y1, const ClipRect& r) {
  if (insideClipRect(x0, y0, r) && insideClipRect(x1, y1, r)) return true;  // most segments of a curve
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  // Each edge as p * t <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  if (t0 > t1) return false;
  if (t1 < 1) x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
  if (t0 > 0) x0 += t0 * dx, y0 += t0 * dy;
  return true;
}

}  // namespace inc
