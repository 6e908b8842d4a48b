// The painter reduces a curve with more points than pixel columns before stroking it; the
// picture must stay what the eye would see from every segment. Each case paints the same model
// twice, reduced and in full, one curve at a time, and compares the two images pixel by pixel:
// wherever either image has the curve's ink, the other has it within one pixel (a nearly
// vertical segment inside a column may land on its neighbour), so no stroke is missing, extra
// or moved further; and few pixels differ at all.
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
  int scale = 100;     // above 100: zoomed, most points far outside the plot
  bool details = false;
  bool gap = false;    // a run of non-finite values in the middle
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

QImage paint(ChartModel& m, bool reduce) {
  QImage image(m.width(), m.height(), QImage::Format_RGB32);
  ChartPainter painter;
  painter.setReduceToColumns(reduce);
  QPainter p(&image);
  m.prepareForPaint();
  painter.paint(p, m, Qt::black);
  m.painted();
  return image;
}

bool colourNear(const QImage& img, int x, int y, QRgb colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < img.width() && ny < img.height() && img.pixel(nx, ny) == colour) return true;
    }
  }
  return false;
}

class ReductionTest : public testing::TestWithParam<ReductionCase> {};

TEST_P(ReductionTest, LooksLikeEverySegmentDrawn) {
  for (int curve : {0, 1, 2, 3, 6}) {
    ChartModel model;
    fill(model, GetParam(), curve);
    const QRgb ink = toQColor(model.curve(curve).color).rgb();
    const QImage reduced = paint(model, true), full = paint(model, false);
    int differing = 0, displaced = 0, inked = 0;
    for (int y = 0; y < full.height(); ++y) {
      for (int x = 0; x < full.width(); ++x) {
        const QRgb a = reduced.pixel(x, y), b = full.pixel(x, y);
        if (b == ink) ++inked;
        if (a == b) continue;
        ++differing;
        // The curve's ink on one side has the curve's ink within a pixel on the other.
        if ((a == ink && !colourNear(full, x, y, ink)) || (b == ink && !colourNear(reduced, x, y, ink))) ++displaced;
      }
    }
    EXPECT_EQ(displaced, 0) << "curve " << curve << ": " << differing << " pixels differ";
    EXPECT_LT(differing, inked / 20) << "curve " << curve << ": of " << inked << " pixels of the curve";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Curves, ReductionTest,
    testing::Values(ReductionCase{.name = "Noisy"}, ReductionCase{.name = "Spikes", .spikes = true},
                    ReductionCase{.name = "Gap", .gap = true},
                    ReductionCase{.name = "Markers", .details = true, .spikes = true},
                    ReductionCase{.name = "NarrowChart", .width = 300, .height = 200},
                    ReductionCase{.name = "Zoomed", .scale = 400, .spikes = true},
                    ReductionCase{.name = "FewerPointsThanColumns", .points = 1000}),
    [](const testing::TestParamInfo<ReductionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace inc::gui
