#pragma once
// The main window's place from the configuration file on the screens there are now. A place
// saved on a monitor that is gone, or far off every screen ("Top=-5000"), would leave the window
// out of reach: such a window moves onto the nearest screen, keeping its size where it fits. A
// window the operator can still grab by its top edge stays where it was put.
#include <vector>

namespace inc {

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }   // one past the last column
  int bottom() const { return top + height; }  // one past the last row
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// How much of the window's top edge must lie on a screen for the window to count as reachable.
inline constexpr int kReachableTopEdge = 100;

// `window` as it should be placed on `screens` (their available areas); unchanged when it is
// reachable or there are no screens.
ScreenRect placeOnScreens(const ScreenRect& window, const std::vector<ScreenRect>& screens);

}  // namespace inc
