#include "core/config/window_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace inc {
namespace {

bool topEdgeOn(const ScreenRect& w, const ScreenRect& s) {
  if (w.top < s.top || w.top >= s.bottom()) return false;
  const int shared = std::min(w.right(), s.right()) - std::max(w.left, s.left);
  return shared >= std::min(kReachableTopEdge, w.width);
}

// Squared distance from the window's top-left corner to the nearest point of the screen.
std::int64_t distance(const ScreenRect& w, const ScreenRect& s) {
  const std::int64_t dx =
      w.left < s.left ? s.left - w.left : (w.left >= s.right() ? w.left - s.right() + 1 : 0);
  const std::int64_t dy = w.top < s.top ? s.top - w.top : (w.top >= s.bottom() ? w.top - s.bottom() + 1 : 0);
  return dx * dx + dy * dy;
}

}  // namespace

ScreenRect placeOnScreens(const ScreenRect& window, const std::vector<ScreenRect>& screens) {
  if (screens.empty()) return window;
  for (const ScreenRect& s : screens)
    if (topEdgeOn(window, s)) return window;
  const ScreenRect* nearest = &screens.front();
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (const ScreenRect& s : screens) {
    const std::int64_t d = distance(window, s);
    if (d < best) {
      best = d;
      nearest = &s;
    }
  }
  ScreenRect placed = window;
  placed.width = std::min(window.width, nearest->width);
  placed.height = std::min(window.height, nearest->height);
  placed.left = std::clamp(window.left, nearest->left, nearest->right() - placed.width);
  placed.top = std::clamp(window.top, nearest->top, nearest->bottom() - placed.height);
  return placed;
}

}  // namespace inc
