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

// The window shrunk to `screen` where it is bigger; moved onto it along each direction in which
// it shrank, or in every direction unless `keepPlace`.
ScreenRect fitOnto(const ScreenRect& window, const ScreenRect& screen, FrameExtra frame, bool keepPlace) {
  ScreenRect placed = window;
  placed.width = std::max(1, std::min(window.width, screen.width - frame.width));
  placed.height = std::max(1, std::min(window.height, screen.height - frame.height));
  if (!keepPlace || placed.width != window.width)
    placed.left = std::clamp(window.left, screen.left, std::max(screen.left, screen.right() - placed.width - frame.width));
  if (!keepPlace || placed.height != window.height)
    placed.top = std::clamp(window.top, screen.top, std::max(screen.top, screen.bottom() - placed.height - frame.height));
  return placed;
}

}  // namespace

ScreenRect placeOnScreens(const ScreenRect& window, const std::vector<ScreenRect>& screens, FrameExtra frame) {
  if (screens.empty()) return window;
  for (const ScreenRect& s : screens)
    if (topEdgeOn(window, s)) return fitOnto(window, s, frame, true);
  const ScreenRect* nearest = &screens.front();
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (const ScreenRect& s : screens) {
    const std::int64_t d = distance(window, s);
    if (d < best) {
      best = d;
      nearest = &s;
    }
  }
  return fitOnto(window, *nearest, frame, false);
}

}  // namespace inc
