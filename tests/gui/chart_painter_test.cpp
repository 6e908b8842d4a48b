// How the painter puts curves on the chart must not show. Two fast ways are held to the slow
// one, QPainter stroking every segment and filling every marker on its own:
//  - QPainter with a curve of more points than pixel columns reduced to what each column shows;
//  - the program's own pixel-by-pixel layer for thin curves and markers.
// Each case paints the same model both ways, one curve at a time, and compares the two images
// pixel by pixel: wherever either image has the curve's ink, the other has it within one pixel
// (where a nearly vertical stroke lands on a pixel boundary, either neighbour is right), so no
// stroke is missing, extra or moved further; and the ink differs little in amount.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <string>

#include "gui/chart_painter.h"

namespace inc::gui {
namespace {

struct ReductionCase {
  std::string name;
  int width = 1280, height = 600;
  int points = 5050;
  int scale = 100;  // above 100: zoomed, most points far outside the plot
  bool details = false;
  bool gap = false;     // a run of non-finite values in the middle
  bool spikes = false;  // lone readings far off the others
};

void fill(ChartModel& m, const ReductionCase& c, int onlyCurve) {
  m.setSize(c.width, c.height);
  m.setMaxXValue(c.points);
  m.setMinYValue(20);
  m.setMaxYValue(60);
  m.setDetails(c.details);
  unsigned noise = 12345;
  const int curves[] = {0, 1, 2, 3, 6};
  for (int curve : curves) {
    m.setCurveColor(curve, makeRgb(40 * curve, 255 - 30 * curve, 60 + 20 * curve));
    for (int i = 0; i < c.points; ++i) {
      noise = noise * 1103515245u + 12345u;
      double y = 38 + 4 * std::sin(i / (40.0 + curve)) + static_cast<double>(noise >> 16 & 0xFF) / 128.0;
      if (c.spikes && i % 997 == curve) y = 58;
      if (c.gap && i > c.points / 2 && i < c.points / 2 + 40) y = std::numeric_limits<double>::quiet_NaN();
      if (curve == onlyCurve) m.AddPoint(curve, i, y);
    }
  }
  m.setStoredPointer(ChartModel::kPlotCentre);
  m.SetScale(c.scale == 100 ? 101 : c.scale);
}

using Strokes = ChartPainter::Strokes;

// The chart painted into an image; `shift` places it further right and down (as a widget sits
// inside its window), `scale` makes a chart pixel that many device pixels.
QImage paint(ChartModel& m, Strokes strokes, double scale = 1, QPoint shift = {}) {
  QImage image(static_cast<int>(m.width() * scale) + shift.x(),
               static_cast<int>(m.height() * scale) + shift.y(), QImage::Format_RGB32);
  image.fill(Qt::white);
  ChartPainter painter;
  painter.setStrokes(strokes);
  QPainter p(&image);
  p.translate(shift);
  p.scale(scale, scale);
  m.prepareForPaint();
  painter.paint(p, m, Qt::black);
  m.painted();
  return image;
}

bool colourNear(const QImage& img, int x, int y, QRgb colour, int radius) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < img.width() && ny < img.height() && img.pixel(nx, ny) == colour)
        return true;
    }
  }
  return false;
}

struct Comparison {
  int differing = 0;  // pixels that differ at all
  int displaced = 0;  // ink on one side without ink within a pixel on the other
  int farOff = 0;     // ... nor within two pixels
  int inkFast = 0, inkFull = 0;
};

Comparison compare(const QImage& fast, const QImage& full, QRgb ink) {
  Comparison c;
  for (int y = 0; y < full.height(); ++y) {
    for (int x = 0; x < full.width(); ++x) {
      const QRgb a = fast.pixel(x, y), b = full.pixel(x, y);
      c.inkFast += a == ink;
      c.inkFull += b == ink;
      if (a == b) continue;
      ++c.differing;
      const auto alone = [&](int radius) {
        return (a == ink && !colourNear(full, x, y, ink, radius)) ||
               (b == ink && !colourNear(fast, x, y, ink, radius));
      };
      c.displaced += alone(1);
      c.farOff += alone(2);
    }
  }
  return c;
}

class ReductionTest : public testing::TestWithParam<ReductionCase> {};

TEST_P(ReductionTest, LooksLikeEverySegmentDrawn) {
  for (int curve : {0, 1, 2, 3, 6}) {
    ChartModel model;
    fill(model, GetParam(), curve);
    const QRgb ink = toQColor(model.curve(curve).color).rgb();
    const Comparison c =
        compare(paint(model, Strokes::ReducedToColumns), paint(model, Strokes::EverySegment), ink);
    EXPECT_EQ(c.displaced, 0) << "curve " << curve << ": " << c.differing << " pixels differ";
    EXPECT_LT(c.differing, c.inkFull / 20)
        << "curve " << curve << ": of " << c.inkFull << " pixels of the curve";
  }
}

// The layer fills each column from the lowest to the highest place the curve passes there;
// QPainter strokes each segment. Where the two land on neighbouring pixels (a line crossing a
// pixel boundary), either is as right. A dense curve crosses boundaries all the time, so some
// pixels differ (a few in a hundred), all by one but a handful by two: at the tip of a narrow spike QPainter
// may stop a pixel short of the reading, or run a pixel past it, where the layer lights the reading's own
// pixel.
class LayerTest : public testing::TestWithParam<ReductionCase> {};

TEST_P(LayerTest, LooksLikeQPainterStrokes) {
  for (int curve : {0, 1, 2, 3, 6}) {
    ChartModel model;
    fill(model, GetParam(), curve);
    const QRgb ink = toQColor(model.curve(curve).color).rgb();
    const Comparison c = compare(paint(model, Strokes::Fastest), paint(model, Strokes::EverySegment), ink);
    EXPECT_EQ(c.farOff, 0) << "curve " << curve << ": " << c.differing << " pixels differ";
    EXPECT_LE(c.displaced, c.inkFull / 200)
        << "curve " << curve << ": of " << c.inkFull << " pixels of the curve";
    EXPECT_LT(c.differing, c.inkFull / 10)
        << "curve " << curve << ": of " << c.inkFull << " pixels of the curve";
    EXPECT_NEAR(c.inkFast, c.inkFull, c.inkFull / 20) << "curve " << curve << ": ink in pixels";
  }
}

const auto kCases =
    testing::Values(ReductionCase{.name = "Noisy"}, ReductionCase{.name = "Spikes", .spikes = true},
                    ReductionCase{.name = "Gap", .gap = true},
                    ReductionCase{.name = "Markers", .details = true, .spikes = true},
                    ReductionCase{.name = "NarrowChart", .width = 300, .height = 200},
                    ReductionCase{.name = "Zoomed", .scale = 400, .spikes = true},
                    ReductionCase{.name = "FewerPointsThanColumns", .points = 1000});
const auto kCaseName = [](const testing::TestParamInfo<ReductionCase>& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Curves, ReductionTest, kCases, kCaseName);
INSTANTIATE_TEST_SUITE_P(Curves, LayerTest, kCases, kCaseName);

// A chart widget inside a window paints at its offset in the window: the layer is drawn there.
TEST(ChartLayer, DrawsAtTheWidgetsOffsetInItsWindow) {
  ChartModel model;
  fill(model, ReductionCase{.name = "Shifted", .width = 300, .height = 200}, 0);
  const QPoint shift(37, 21);
  const QImage shifted = paint(model, Strokes::Fastest, 1, shift);
  EXPECT_EQ(shifted.copy(QRect(shift, QSize(300, 200))), paint(model, Strokes::Fastest));
  EXPECT_NE(shifted, paint(model, Strokes::ReducedToColumns, 1, shift))
      << "QPainter drew the curve, not the layer";
}

// Where a chart pixel is more than a device pixel (high DPI), the painter keeps QPainter's
// strokes, which scale with it.
TEST(ChartLayer, ScaledPainterKeepsQPainterStrokes) {
  ChartModel model;
  fill(model, ReductionCase{.name = "Scaled", .width = 300, .height = 200}, 0);
  EXPECT_EQ(paint(model, Strokes::Fastest, 2), paint(model, Strokes::ReducedToColumns, 2));
}

}  // namespace
}  // namespace inc::gui
