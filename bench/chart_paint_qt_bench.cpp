// Painting the chart: five curves of W points (the window length: 1000 or 5050) into a
// 1280 x 600 image, grid and labels included, with and without point markers. Targets: under
// 8 ms per paint; the paint grows with the pixels, not the points: W = 5050 within 1.5x of
// W = 1000, markers included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/graph/chart_model.h"
#include "gui/chart_painter.h"

namespace {

using namespace inc;

void fill(ChartModel& m, int points) {
  m.setSize(1280, 600);
  m.setMaxXValue(points);
  m.setMinYValue(20);
  m.setMaxYValue(60);
  const int curves[] = {0, 1, 2, 3, 6};
  for (int c : curves) {
    m.setCurveColor(c, makeRgb(40 * c, 255 - 30 * c, 60));
    for (int i = 0; i < points; ++i) m.AddPoint(c, i, 38 + 3 * std::sin(i / (30.0 + c)) + (i % 7) / 10.0);
  }
  m.setStoredPointer(ChartModel::kPlotCentre);
  m.SetScale(101);
}

void BM_Paint(benchmark::State& state) {
  ChartModel model;
  fill(model, static_cast<int>(state.range(0)));
  model.setDetails(state.range(1) != 0);
  QImage image(1280, 600, QImage::Format_ARGB32_Premultiplied);
  gui::ChartPainter painter;
  for (auto _ : state) {
    QPainter p(&image);
    model.prepareForPaint();
    painter.paint(p, model, Qt::black);
    model.painted();
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_Paint)
    ->ArgsProduct({{1000, 5050}, {0, 1}})
    ->ArgNames({"W", "details"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // fonts for the tick labels
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
