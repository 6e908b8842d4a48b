// The chart without pixels: ranges and their storing rules, the scale and the view it leaves,
// widening to the data, pixel <-> value, ticks, and the operator's navigation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/graph/chart_model.h"
#include "core/graph/clip.h"

namespace inc {
namespace {

// A chart whose plot area is 560 x 280 pixels at (22, 9) while its Y labels have two
// characters (digits 7 pixels wide, lines 13 high).
struct SizedChart {
  ChartModel m;
  SizedChart() {
    m.setTextMetrics(7, 13);
    // The margins explain the size: 22 + 560 + 20 pixels across and 9 + 280 + 19 down.
    m.setSize(602, 308);
    m.setMaxXValue(150);
    m.setMinYValue(30);
    m.setMaxYValue(50);
  }
  // Two points are the least that make a curve drawable, which widening and most navigation
  // require. Both lie inside the ranges set above, so they do not widen anything themselves.
  void twoPoints(int curve = 0) {
    m.AddPoint(curve, 0, 35);
    m.AddPoint(curve, 149, 40);
  }
};

// The upper ends of the ranges are held at 0 when a negative value comes in, while the lower ends
// keep their sign. Pointers to the setters and getters let one loop run every row, each on a new
// model.
TEST(ChartRanges, StoringRules) {
  struct Case {
    const char* what;
    void (ChartModel::*set)(double);
    double (ChartModel::*get)() const;
    double in, stored;
  };
  const Case cases[] = {
      {"MaxX positive", &ChartModel::setMaxXValue, &ChartModel::MaxXValue, 150, 150},
      {"MaxX zero", &ChartModel::setMaxXValue, &ChartModel::MaxXValue, 0, 0},
      {"MaxX negative", &ChartModel::setMaxXValue, &ChartModel::MaxXValue, -5, 0},
      {"MaxY negative", &ChartModel::setMaxYValue, &ChartModel::MaxYValue, -5, 0},
      {"MaxY zero", &ChartModel::setMaxYValue, &ChartModel::MaxYValue, 0, 0},
      {"MinY negative kept", &ChartModel::setMinYValue, &ChartModel::MinYValue, -10, -10},
      {"MinX negative kept", &ChartModel::setMinXValue, &ChartModel::MinXValue, -3, -3},
  };
  for (const auto& c : cases) {
    ChartModel m;
    (m.*c.set)(c.in);
    EXPECT_DOUBLE_EQ((m.*c.get)(), c.stored) << c.what;
  }
}

TEST(ChartRepaint, ManyChangesAskForOneRepaintUntilPainted) {
  ChartModel m;
  int requests = 0;
  m.setRepaintRequest([&] { ++requests; });
  for (int i = 0; i < 5000; ++i) m.AddPoint(0, i, i);
  m.Clear(1);
  m.setMaxYValue(80);
  // 5000 points, a Clear and a new maximum come to one request: after the first, the model stays
  // silent until painted() reports that the repaint took place.
  EXPECT_EQ(requests, 1);
  m.painted();
  m.setMaxYValue(80);  // the value it has: no change, no repaint
  m.setCurveColor(0, m.curve(0).color);
  EXPECT_EQ(requests, 1);
  // A real change after painted() asks again, so the silence above came from the equal values and
  // not from a request still pending.
  m.setDetails(true);
  EXPECT_EQ(requests, 2);
}

TEST(ChartRepaint, WideningDuringPaintAsksForNoSecondPaint) {
  SizedChart c;
  int requests = 0;
  c.m.setRepaintRequest([&] { ++requests; });
  // Ends whatever request the constructor's changes left pending; without this the AddPoint below
  // would not ask, and the count would stay at 0.
  c.m.painted();
  c.m.AddPoint(0, 0, 90);
  c.m.AddPoint(0, 10, 95);
  ASSERT_EQ(requests, 1);
  c.m.prepareForPaint();  // scale 100: MaxY widens to 95 inside the paint
  c.m.painted();
  EXPECT_DOUBLE_EQ(c.m.MaxYValue(), 95);
  // The widened maximum is already part of the paint in progress, so a further request would only
  // repeat it.
  EXPECT_EQ(requests, 1);
}

// The address of the X values must stay the same through 5050 points, a Clear and 5050 more. That
// holds only if the storage is reserved from the start and Clear does not give it back.
TEST(ChartCurves, ClearKeepsTheReservedStorage) {
  ChartModel m;
  const double* x = m.curve(3).x.data();
  EXPECT_GE(m.curve(3).x.capacity(), 5050u);
  for (int i = 0; i < 5050; ++i) m.AddPoint(3, i, 1);
  m.Clear(3);
  for (int i = 0; i < 5050; ++i) m.AddPoint(3, i, 1);
  EXPECT_EQ(m.curve(3).x.data(), x);
  EXPECT_EQ(m.curve(3).size(), 5050u);
}

TEST(ChartPixels, PlotCornersAreTheViewCorners) {
  SizedChart c;
  const PlotArea& p = c.m.plotArea();
  ASSERT_EQ(p.left, 22);
  ASSERT_EQ(p.top, 9);
  ASSERT_EQ(p.width, 560);
  ASSERT_EQ(p.height, 280);
  // Pixels count downwards and values upwards, so the top edge of the plot is the maximum, 50, and
  // the bottom edge the minimum, 30.
  const ChartPoint tl = c.m.PointToValue(p.left, p.top);
  const ChartPoint br = c.m.PointToValue(p.left + p.width, p.top + p.height);
  EXPECT_DOUBLE_EQ(tl.x, 0);
  EXPECT_DOUBLE_EQ(tl.y, 50);
  EXPECT_DOUBLE_EQ(br.x, 150);
  EXPECT_DOUBLE_EQ(br.y, 30);
  // X = 75 is the middle of 0 ... 150 and so lies 280 of the 560 pixels in; Y = 40 is likewise the
  // middle of 30 ... 50, at 140 of 280.
  EXPECT_DOUBLE_EQ(c.m.xToPixel(75), p.left + 280);
  EXPECT_DOUBLE_EQ(c.m.yToPixel(40), p.top + 140);
  const ChartPoint back = c.m.PointToValue(c.m.xToPixel(10), c.m.yToPixel(33));
  EXPECT_NEAR(back.x, 10, 1e-9);
  EXPECT_NEAR(back.y, 33, 1e-9);
}

TEST(ChartPixels, TooSmallForAPlotAreaStillAnswers) {
  ChartModel m;
  // Smaller than the margins alone, so no plot is left to convert pixels with; the model must
  // still answer with a value and accept a new scale.
  m.setSize(10, 10);
  EXPECT_TRUE(m.plotArea().empty());
  const ChartPoint v = m.PointToValue(3, 3);
  EXPECT_DOUBLE_EQ(v.x, 50);  // the view's centre
  m.SetScale(101);
  EXPECT_EQ(m.scale(), 101);
}

TEST(ChartClip, SegmentsCutToTheRectangle) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    bool visible;
    // The cut ends expected; they mean nothing in the rows where visible is false.
    double cx0, cy0, cx1, cy1;
  };
  const ClipRect r{0, 0, 100, 50};
  // In "enters from left" the line rises 50 over 100, so at X = 0 it has reached 25. In "misses a
  // corner" it gets down to Y = 0 at X = 110, already past the right edge: both ends are outside
  // on different sides, and yet nothing is visible.
  const Case cases[] = {
      {"inside", 10, 10, 90, 40, true, 10, 10, 90, 40},
      {"leaves right", 50, 25, 150, 25, true, 50, 25, 100, 25},
      {"enters from left", -50, 0, 50, 50, true, 0, 25, 50, 50},
      {"crosses both", -100, 25, 200, 25, true, 0, 25, 100, 25},
      {"far off ends", -1e9, -5e8, 1e9, 5e8, true, 0, 0, 100, 50},
      {"above", 0, -10, 100, -1, false, 0, 0, 0, 0},
      {"vertical outside", 120, 0, 120, 50, false, 0, 0, 0, 0},
      {"misses a corner", 90, -20, 120, 10, false, 0, 0, 0, 0},
      {"not a number", std::nan(""), 1, 2, 3, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // clipSegment moves the ends in place, so it works on copies and leaves the table alone.
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(clipSegment(x0, y0, x1, y1, r), c.visible) << c.what;
    if (!c.visible) continue;
    EXPECT_NEAR(x0, c.cx0, 1e-6) << c.what;
    EXPECT_NEAR(y0, c.cy0, 1e-6) << c.what;
    EXPECT_NEAR(x1, c.cx1, 1e-6) << c.what;
    EXPECT_NEAR(y1, c.cy1, 1e-6) << c.what;
  }
}

// ---- SetScale -------------------------------------------------------------------------------

TEST(ChartScale, EqualScaleChangesNothing) {
  SizedChart c;
  int events = 0;
  // The event tells of changes to the scale, not of calls to SetScale: a repeated 101 is silent,
  // while 40 counts because it takes the scale from 101 to 100.
  c.m.OnScaleChange = [&](int) { ++events; };
  c.m.SetScale(100);
  EXPECT_EQ(events, 0);
  c.m.SetScale(101);
  c.m.SetScale(101);
  EXPECT_EQ(events, 1);
  c.m.SetScale(40);  // below 100 is taken as 100
  EXPECT_EQ(c.m.scale(), 100);
  EXPECT_EQ(events, 2);
}

struct ScaleCase {
  const char* name;
  ChartModel::PixelPos pointer;  // in the plot of SizedChart; (-1, 0) = centre
  int scale;
  // The parts of the X and Y ranges in view after the change of scale.
  ValueRange x, y;
};

class ChartScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ChartScaleTest, ViewCentredOnThePointerAndKeptInside) {
  const auto& c = GetParam();
  SizedChart s;
  // The pointer has to be stored before SetScale, which centres the new view on it.
  s.m.setStoredPointer(c.pointer);
  // Take "NearLeftEdge400": pixel 30 is 8 pixels into the plot, X = 8 * 150 / 560, about 2.1. A
  // quarter of the range is 37.5 wide, so centred there it would begin near -16.6; it is moved to
  // 0 ... 37.5 and keeps its width.
  s.m.SetScale(c.scale);
  EXPECT_NEAR(s.m.viewX().min, c.x.min, 1e-9);
  EXPECT_NEAR(s.m.viewX().max, c.x.max, 1e-9);
  EXPECT_NEAR(s.m.viewY().min, c.y.min, 1e-9);
  EXPECT_NEAR(s.m.viewY().max, c.y.max, 1e-9);
}

// The plot spans x 22 ... 582 for 0 ... 150 and y 9 ... 289 for 50 ... 30.
INSTANTIATE_TEST_SUITE_P(
    Views, ChartScaleTest,
    ::testing::Values(
        // Around (75, 40): half of each range.
        ScaleCase{"Centre200", {302, 149}, 200, {37.5, 112.5}, {35, 45}},
        ScaleCase{"PlotCentreKey", ChartModel::kPlotCentre, 200, {37.5, 112.5}, {35, 45}},
        // The chart's top-left corner, the first stored position: low end of X, top of Y.
        ScaleCase{"TopLeft101", {0, 0}, 101, {0, 15000.0 / 101}, {50 - 2000.0 / 101, 50}},
        // Bottom-right, beyond the plot: high end of X, bottom of Y.
        ScaleCase{"BottomRight101", {600, 300}, 101, {150 - 15000.0 / 101, 150}, {30, 30 + 2000.0 / 101}},
        // Near the left edge at 400 %: the interval would start below 0 and moves up.
        ScaleCase{"NearLeftEdge400", {30, 149}, 400, {0, 37.5}, {37.5, 42.5}},
        ScaleCase{"Whole100", {100, 100}, 100, {0, 150}, {30, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartScale, ViewAtTheLowEndCutsTheNewestPoint) {
  // W = 150 at scale 101 with the pointer at the top-left corner: 0 ... 148.5, so the point at
  // X = 149 lies outside; a pointer at the right shows it and cuts X = 0 instead.
  SizedChart c;
  c.m.SetScale(101);
  EXPECT_LT(c.m.viewX().max, 149);
  EXPECT_NEAR(c.m.viewX().max, 148.5, 0.02);
  // Back to 100 first, because setting 101 again would change nothing and the view would not
  // follow the new pointer.
  c.m.SetScale(100);
  c.m.setStoredPointer({600, 0});
  c.m.SetScale(101);
  EXPECT_NEAR(c.m.viewX().min, 1.5, 0.02);
  EXPECT_DOUBLE_EQ(c.m.viewX().max, 150);
}

// While zoomed, data outside the Y range are cut off and the range stays. At 100 the next
// prepareForPaint widens it to the data, here from 30 ... 50 to 25 ... 57. It does not shrink X to
// the last point at 149.
TEST(ChartScale, WidensToTheDataOnlyAtScale100) {
  SizedChart c;
  c.m.SetScale(101);
  c.twoPoints();
  c.m.AddPoint(1, 20, 57);  // a reading above MaxYValue
  c.m.AddPoint(1, 21, 25);
  c.m.prepareForPaint();
  EXPECT_DOUBLE_EQ(c.m.MaxYValue(), 50);  // clipped at 101
  c.m.SetScale(100);                      // the middle click
  c.m.prepareForPaint();
  EXPECT_DOUBLE_EQ(c.m.MaxYValue(), 57);
  EXPECT_DOUBLE_EQ(c.m.MinYValue(), 25);
  EXPECT_DOUBLE_EQ(c.m.MaxXValue(), 150);  // the data lie inside X: unchanged
  EXPECT_DOUBLE_EQ(c.m.viewY().max, 57);
}

// Two curves of one point each hold 99 and -99, but neither can be drawn, so the ranges stay. As
// soon as a third curve has two points, the single points of the others count as well.
TEST(ChartScale, NoWideningWithoutACurveOfTwoPoints) {
  SizedChart c;
  c.m.AddPoint(0, 0, 99);
  c.m.AddPoint(1, 0, -99);
  c.m.prepareForPaint();
  EXPECT_DOUBLE_EQ(c.m.MaxYValue(), 50);
  EXPECT_DOUBLE_EQ(c.m.MinYValue(), 30);
  c.m.AddPoint(2, 0, 31);
  c.m.AddPoint(2, 1, 32);  // now one curve can be drawn: every point counts
  c.m.prepareForPaint();
  EXPECT_DOUBLE_EQ(c.m.MaxYValue(), 99);
  EXPECT_DOUBLE_EQ(c.m.MinYValue(), -99);
}

// ---- ticks ----------------------------------------------------------------------------------

struct TickCase {
  const char* name;
  double min, max;
  int plotHeight;
  double step;
  // Digits after the decimal sign that labels at this step need.
  int decimals;
};

class YTickTest : public ::testing::TestWithParam<TickCase> {};

// For 30 ... 50 on 280 pixels one unit is 14 pixels, so a step of 1 just fits and 0.5 would leave
// 7. On 600 pixels a unit is 30, and 0.5 gives 15, which is enough.
TEST_P(YTickTest, SmallestStepFourteenPixelsApart) {
  const auto& c = GetParam();
  ChartModel m;
  m.setTextMetrics(7, 13);
  // The margins above and below are added so that the plot itself gets the height of the case; the
  // ASSERT below guards that sum.
  m.setSize(600, c.plotHeight + 9 + 19);
  m.setMinYValue(c.min);
  m.setMaxYValue(c.max);
  ASSERT_EQ(m.plotArea().height, c.plotHeight);
  EXPECT_DOUBLE_EQ(m.yTicks().step, c.step);
  EXPECT_EQ(m.yTicks().decimals, c.decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, YTickTest,
    ::testing::Values(TickCase{"Initial", 30, 50, 280, 1, 0}, TickCase{"Percent", 0, 100, 280, 5, 0},
                      TickCase{"BelowZero", -10, 0, 280, 0.5, 1}, TickCase{"OneDegree", 37, 38, 280, 0.05, 2},
                      TickCase{"HundredthOfADegree", 37.5, 37.51, 280, 0.001, 3},
                      TickCase{"Huge", 0, 1e6, 280, 50000, 0}, TickCase{"TallPlot", 30, 50, 600, 0.5, 1},
                      // No step fits: the largest, ten times the power of ten of the range.
                      TickCase{"TinyPlot", 30, 50, 2, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartTicks, XStepLeavesALabelsWidthBetweenTicks) {
  struct Case {
    double maxX;
    double step;
  };
  // Plot 560 pixels wide; labels of n characters need (n + 1) * 7 pixels.
  const Case cases[] = {{150, 10}, {50, 2}, {5050, 500}, {1, 0.1}};
  for (const auto& c : cases) {
    SizedChart s;
    s.m.setMaxXValue(c.maxX);
    ASSERT_EQ(s.m.plotArea().width, 560);
    EXPECT_DOUBLE_EQ(s.m.xTicks().step, c.step) << c.maxX;
  }
}

TEST(ChartTicks, TickValuesAndLabels) {
  SizedChart c;
  const AxisTicks& y = c.m.yTicks();
  // Both ends of the range get a tick, hence 21 values for 20 steps of 1.
  ASSERT_EQ(y.values.size(), 21u);
  EXPECT_DOUBLE_EQ(y.values.front(), 30);
  EXPECT_DOUBLE_EQ(y.values.back(), 50);
  std::string s;
  c.m.appendTickLabel(s, 37.05, 2);
  s += ' ';
  c.m.appendTickLabel(s, -1e-15, 1);  // a rounding error off zero
  s += ' ';
  c.m.appendTickLabel(s, 150, 0);
  // Labels use a decimal comma, and the tiny negative value appears as "0,0" without a minus sign.
  // appendTickLabel adds to the string and leaves what is there.
  EXPECT_EQ(s, "37,05 0,0 150");
}

// The left margin follows the widest Y label, so pixel positions taken before a change of the Y
// range or the scale may no longer hold after it.
TEST(ChartTicks, WiderYLabelsMoveThePlotRight) {
  SizedChart c;
  const int narrow = c.m.plotArea().left;
  c.m.setMinYValue(-10);  // "-10" is one character wider than "30"
  EXPECT_EQ(c.m.plotArea().left, narrow + 7);
}

// ---- the operator ---------------------------------------------------------------------------

enum class Act { LeftClick, RightClick, MiddleClick, WheelTowards, WheelAway, Plus, Minus, Multiply };

// With both flags false the stored pointer must remain the {5, 5} that the test puts there.
struct NavCase {
  const char* name;
  int startScale;
  Act act;
  int endScale;
  bool storesClick;   // stored pointer := the click / wheel position
  bool storesCentre;  // stored pointer := the plot's centre
};

class ChartNavTest : public ::testing::TestWithParam<NavCase> {};

// A click is a press and a release at the same place, so it can never pass for a drag. The keys
// have no position and ignore x and y.
void perform(ChartModel& m, Act a, int x, int y) {
  switch (a) {
    case Act::LeftClick:
      m.mousePress(ChartButton::Left, x, y), m.mouseRelease(ChartButton::Left, x, y);
      break;
    case Act::RightClick:
      m.mousePress(ChartButton::Right, x, y), m.mouseRelease(ChartButton::Right, x, y);
      break;
    case Act::MiddleClick:
      m.mousePress(ChartButton::Middle, x, y), m.mouseRelease(ChartButton::Middle, x, y);
      break;
    case Act::WheelTowards: m.wheel(x, y, true); break;
    case Act::WheelAway: m.wheel(x, y, false); break;
    case Act::Plus: m.keyPress(ChartKey::KeypadPlus, false); break;
    case Act::Minus: m.keyPress(ChartKey::KeypadMinus, false); break;
    case Act::Multiply: m.keyPress(ChartKey::KeypadMultiply, false); break;
  }
}

TEST_P(ChartNavTest, ScaleAndStoredPointer) {
  const auto& c = GetParam();
  SizedChart s;
  s.twoPoints();
  // Without focus the first click would only take the focus, and the click rows would see no zoom.
  s.m.setFocused(true);
  // A position no action uses, so that a pointer left alone can be told from one stored anew.
  s.m.setStoredPointer({5, 5});
  s.m.SetScale(c.startScale);
  perform(s.m, c.act, 200, 100);
  EXPECT_EQ(s.m.scale(), c.endScale);
  ChartModel::PixelPos expected{5, 5};
  if (c.storesClick) expected = {200, 100};
  if (c.storesCentre) expected = ChartModel::kPlotCentre;
  EXPECT_EQ(s.m.storedPointer(), expected);
}

// Clicks and the keypad's plus and minus change the scale by 100, the wheel by 50, and the result
// is held at 100: 101 - 100 gives 100, not 1. The wheel at 100 stores its position although the
// scale stays, whereas the minus key at 100 leaves the pointer alone.
INSTANTIATE_TEST_SUITE_P(
    Actions, ChartNavTest,
    ::testing::Values(NavCase{"LeftClickZoomsIn", 101, Act::LeftClick, 201, true, false},
                      NavCase{"RightClickZoomsOut", 301, Act::RightClick, 201, true, false},
                      NavCase{"RightClickNotBelow100", 101, Act::RightClick, 100, true, false},
                      NavCase{"MiddleClickWhole", 301, Act::MiddleClick, 100, true, false},
                      NavCase{"WheelTowardsZoomsIn", 101, Act::WheelTowards, 151, true, false},
                      NavCase{"WheelAwayZoomsOut", 201, Act::WheelAway, 151, true, false},
                      NavCase{"WheelAwayNotBelow100", 100, Act::WheelAway, 100, true, false},
                      NavCase{"KeypadPlus", 101, Act::Plus, 201, false, true},
                      NavCase{"KeypadMinus", 201, Act::Minus, 101, false, true},
                      NavCase{"KeypadMinusAt100", 100, Act::Minus, 100, false, false},
                      NavCase{"KeypadMultiply", 301, Act::Multiply, 100, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartNav, NothingWithoutACurveOfTwoPoints) {
  SizedChart s;
  s.m.AddPoint(0, 1, 35);  // one point is not enough
  s.m.setFocused(true);
  // Starting from 101 lets zooming out and the return to 100 show up too, not just zooming in.
  s.m.SetScale(101);
  for (Act a :
       {Act::LeftClick, Act::RightClick, Act::MiddleClick, Act::WheelTowards, Act::Plus, Act::Multiply}) {
    perform(s.m, a, 200, 100);
    EXPECT_EQ(s.m.scale(), 101);
  }
  // Still the initial position, so the actions that were ignored did not store theirs either.
  EXPECT_EQ(s.m.storedPointer(), (ChartModel::PixelPos{0, 0}));
}

TEST(ChartNav, FirstClickWithoutFocusOnlyFocuses) {
  SizedChart s;
  s.twoPoints();
  // True means that the press was used up by taking the focus; the release after it must then not
  // zoom.
  EXPECT_TRUE(s.m.mousePress(ChartButton::Left, 200, 100));
  s.m.mouseRelease(ChartButton::Left, 200, 100);
  EXPECT_TRUE(s.m.focused());
  EXPECT_EQ(s.m.scale(), 100);
  EXPECT_FALSE(s.m.mousePress(ChartButton::Left, 200, 100));
  s.m.mouseRelease(ChartButton::Left, 200, 100);
  EXPECT_EQ(s.m.scale(), 200);
  s.m.setFocused(false);  // focus went elsewhere: the next click only takes it back
  s.m.mousePress(ChartButton::Left, 200, 100);
  s.m.mouseRelease(ChartButton::Left, 200, 100);
  EXPECT_EQ(s.m.scale(), 200);
}

// A drag moves the content with the mouse, so the view moves the other way: 56 pixels to the right
// lower the X values, while 28 pixels down raise the Y values, by 28 * 10 / 280 = 1.
TEST(ChartNav, DragPansTheZoomedViewAndIsNoClick) {
  SizedChart s;
  s.twoPoints();
  s.m.setFocused(true);
  s.m.setStoredPointer(ChartModel::kPlotCentre);
  s.m.SetScale(200);  // view 37.5 ... 112.5, 35 ... 45
  // Taken after the zoom, because the labels at 200 % have a decimal and make the plot narrower.
  const PlotArea p = s.m.plotArea();
  s.m.mousePress(ChartButton::Left, 300, 150);
  s.m.mouseMove(301, 150, true);  // below the drag threshold
  EXPECT_DOUBLE_EQ(s.m.viewX().min, 37.5);
  s.m.mouseMove(356, 178, true);  // content right by 56 px and down by 28 px
  s.m.mouseRelease(ChartButton::Left, 356, 178);
  EXPECT_EQ(s.m.scale(), 200);
  EXPECT_NEAR(s.m.viewX().min, 37.5 - 56 * 75.0 / p.width, 1e-9);
  EXPECT_NEAR(s.m.viewY().min, 35 + 28 * 10.0 / p.height, 1e-9);
  // The end of a drag is stored like a click, so a later zoom centres where the mouse was
  // released.
  EXPECT_EQ(s.m.storedPointer(), (ChartModel::PixelPos{356, 178}));
  // Far beyond the start of the range: held at 0.
  s.m.mousePress(ChartButton::Left, 300, 150);
  s.m.mouseMove(900, 150, true);
  s.m.mouseRelease(ChartButton::Left, 900, 150);
  // The view stops at the start of the range and keeps its width of 75 instead of being squeezed.
  EXPECT_DOUBLE_EQ(s.m.viewX().min, 0);
  EXPECT_DOUBLE_EQ(s.m.viewX().max, 75);
}

TEST(ChartNav, DragAtScale100MovesNothing) {
  SizedChart s;
  s.twoPoints();
  s.m.setFocused(true);
  s.m.mousePress(ChartButton::Left, 300, 150);
  s.m.mouseMove(400, 150, true);
  s.m.mouseRelease(ChartButton::Left, 400, 150);
  // The movement still makes it a drag although there is nothing to pan; taken as a click, it
  // would have zoomed to 200.
  EXPECT_EQ(s.m.scale(), 100);
  EXPECT_EQ(s.m.viewX(), (ValueRange{0, 150}));
}

TEST(ChartNav, ArrowKeysPanTheZoomedView) {
  struct Case {
    ChartKey key;
    bool ctrl;
    ValueRange x, y;
  };
  // At 200 % around the centre: 37.5 ... 112.5 and 35 ... 45 (the Y labels now have a
  // decimal, so the plot is narrower than at 100 %).
  SizedChart zoomed;
  zoomed.m.setStoredPointer(ChartModel::kPlotCentre);
  zoomed.m.SetScale(200);
  // A plain arrow key moves the view by 10 pixels, here turned into values. The plot width comes
  // from a chart zoomed like those in the loop, since it depends on the labels.
  const double dx = 10 * 75.0 / zoomed.m.plotArea().width;
  const double dy = 10 * 10.0 / zoomed.m.plotArea().height;
  // With Ctrl the step is a whole plot. Up would take 35 ... 45 to 45 ... 55, but the range ends
  // at 50, so the view is held at 40 ... 50.
  const Case cases[] = {
      {ChartKey::Left, false, {37.5 - dx, 112.5 - dx}, {35, 45}},
      {ChartKey::Right, false, {37.5 + dx, 112.5 + dx}, {35, 45}},
      {ChartKey::Up, false, {37.5, 112.5}, {35 + dy, 45 + dy}},
      {ChartKey::Down, false, {37.5, 112.5}, {35 - dy, 45 - dy}},
      {ChartKey::Left, true, {0, 75}, {35, 45}},  // a plot width, held at the start
      {ChartKey::Up, true, {37.5, 112.5}, {40, 50}},
  };
  for (const auto& c : cases) {
    SizedChart s;
    s.twoPoints();
    s.m.setStoredPointer(ChartModel::kPlotCentre);
    s.m.SetScale(200);
    // True tells the caller that the key was used; at scale 100 the same key returns false.
    EXPECT_TRUE(s.m.keyPress(c.key, c.ctrl));
    EXPECT_NEAR(s.m.viewX().min, c.x.min, 1e-9);
    EXPECT_NEAR(s.m.viewX().max, c.x.max, 1e-9);
    EXPECT_NEAR(s.m.viewY().min, c.y.min, 1e-9);
    EXPECT_NEAR(s.m.viewY().max, c.y.max, 1e-9);
  }
  SizedChart whole;
  whole.twoPoints();
  EXPECT_FALSE(whole.m.keyPress(ChartKey::Left, false));  // scale 100: nothing to pan
  EXPECT_EQ(whole.m.viewX(), (ValueRange{0, 150}));
}

}  // namespace
}  // namespace inc
