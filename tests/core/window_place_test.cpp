// The main window's saved place on the screens there are now: a reachable place stays, one off
// every screen moves onto the nearest screen with its size kept where it fits; a window bigger
// than its screen shrinks to it, frame and all.
#include "core/config/window_place.h"

#include <gtest/gtest.h>

namespace inc {
namespace {

constexpr ScreenRect kLeft{0, 0, 1920, 1050};      // available area, a panel below
constexpr ScreenRect kRight{1920, 0, 1280, 1024};  // a second monitor to the right

struct PlaceCase {
  const char* name;
  ScreenRect window;
  std::vector<ScreenRect> screens;
  ScreenRect placed;
};

TEST(WindowPlace, ReachablePlacesStayOthersMoveOntoTheNearestScreen) {
  const PlaceCase cases[] = {
      {"DefaultPlace", {100, 100, 584, 703}, {kLeft}, {100, 100, 584, 703}},
      {"TallerThanTheScreenShrinksToItsHeight", {100, 100, 584, 1200}, {kLeft}, {100, 0, 584, 1050}},
      {"WiderThanTheScreenShrinksToItsWidth", {100, 100, 2500, 703}, {kLeft}, {0, 100, 1920, 703}},
      // QT_SCALE_FACTOR=2 on 1600 x 1000: 800 x 500 to place a window of 584 x 703 on.
      {"DoubleScaleKeepsTheWidthAndTakesTheHeight", {100, 100, 584, 703}, {{0, 0, 800, 500}}, {100, 0, 584, 500}},
      {"HangingOverTheRightEdgeButGrabbable", {1800, 200, 584, 703}, {kLeft}, {1800, 200, 584, 703}},
      {"OnTheSecondMonitor", {2000, 50, 584, 703}, {kLeft, kRight}, {2000, 50, 584, 703}},
      {"SecondMonitorGone", {2000, 50, 584, 703}, {kLeft}, {1920 - 584, 50, 584, 703}},
      {"FarAbove", {100, -5000, 584, 703}, {kLeft}, {100, 0, 584, 703}},
      {"TitleAboveTheScreen", {100, -20, 584, 703}, {kLeft}, {100, 0, 584, 703}},
      {"OnlyACornerShows", {1880, 1000, 584, 703}, {kLeft}, {1920 - 584, 1050 - 703, 584, 703}},
      {"FarLeftNearestIsTheLeftScreen", {-9000, 300, 584, 703}, {kLeft, kRight}, {0, 300, 584, 703}},
      {"FarRightNearestIsTheRightScreen",
       {9000, 300, 584, 703},
       {kLeft, kRight},
       {3200 - 584, 300, 584, 703}},
      {"BiggerThanTheScreenShrinksToIt", {-3000, -3000, 2500, 1400}, {kRight}, {1920, 0, 1280, 1024}},
      {"NoScreens", {-5000, -5000, 584, 703}, {}, {-5000, -5000, 584, 703}},
  };
  for (const auto& c : cases) {
    const ScreenRect p = placeOnScreens(c.window, c.screens);
    EXPECT_EQ(p, c.placed) << c.name << ": " << p.left << "," << p.top << " " << p.width << "x" << p.height;
  }
}

// Once the window manager has framed the window, the frame is what must fit.
TEST(WindowPlace, TheFrameFitsTheScreenToo) {
  const FrameExtra frame{2, 30};  // borders and a title bar
  const ScreenRect screen{0, 0, 800, 500};
  struct FrameCase {
    const char* name;
    ScreenRect window;
    ScreenRect placed;
  };
  const FrameCase cases[] = {
      {"FitsWithItsFrame", {10, 10, 584, 400}, {10, 10, 584, 400}},
      {"TitleBarPushesTheBottomOff", {0, 0, 584, 500}, {0, 0, 584, 470}},
      {"HangingBelowButFittingStays", {10, 200, 584, 400}, {10, 200, 584, 400}},
      {"TooTallMovesUpAsItShrinks", {10, 50, 584, 703}, {10, 0, 584, 470}},
  };
  for (const auto& c : cases) {
    const ScreenRect p = placeOnScreens(c.window, {screen}, frame);
    EXPECT_EQ(p, c.placed) << c.name << ": " << p.left << "," << p.top << " " << p.width << "x" << p.height;
  }
}

}  // namespace
}  // namespace inc
