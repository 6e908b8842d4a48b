// The main window's saved place on the screens there are now: a reachable place stays, one off
// every screen moves onto the nearest screen with its size kept where it fits.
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
      {"TallerThanTheScreenStillReachable", {100, 100, 584, 1200}, {kLeft}, {100, 100, 584, 1200}},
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

}  // namespace
}  // namespace inc
