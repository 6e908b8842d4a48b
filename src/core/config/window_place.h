#pragma once
// The main window's place from the configuration file on the screens there are now. A place
// saved on a monitor that is gone, or far off every screen ("Top=-5000"), would leave the window
// out of reach: such a window moves onto the nearest screen, keeping its size where it fits. A
// window the operator can still grab by its top edge stays where it was put, as long as it fits
// its screen: a window taller or wider than its screen (a size saved at another scale or on a
// bigger monitor) would hide its lower controls, so it shrinks to the screen.
#include <vector>

namespace inc {

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }   // one past the last column
  int bottom() const { return top + height; }  // one past the last row
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the window manager's frame adds to the window's inner size (title bar, borders), once
// known: the frame must fit the screen, not only what lies inside it.
struct FrameExtra {
  int width = 0, height = 0;
};

// How much of the window's top edge must lie on a screen for the window to count as reachable.
inline constexpr int kReachableTopEdge = 100;

// `window` (the frame's top-left corner and the inner size) as it should be placed on `screens`
// (their available areas); unchanged when it is reachable and fits, or there are no screens.
ScreenRect placeOnScreens(const ScreenRect& window, const std::vector<ScreenRect>& screens,
                          FrameExtra frame = {});

}  // namespace inc
