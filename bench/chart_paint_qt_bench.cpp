// Painting the chart: five curves of 5050 points into a 1280 x 600 image, grid and labels
// included. Target: under 8 ms per paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/graph/chart_model.h"
#include "gui/chart_painter.h"

namespace {

using namespace inc;

void fill(ChartModel& m) {
  m.setSize(1280, 600);
  m.setMaxXValue(5050);
  m.setMinYValue(20);
  m.setMaxYValue(60);
  const int curves[] = {0, 1, 2, 3, 6};
  for (int c : curves) {
    m.setCurveColor(c, makeRgb(40 * c, 255 - 30 * c, 60));
    for (int i = 0; i < 5050; ++i) m.AddPoint(c, i, 38 + 3 * std::sin(i / (30.0 + c)) + (i % 7) / 10.0);
  }
  m.setStoredPointer(ChartModel::kPlotCentre);
  m.SetScale(101);
}

void BM_Paint(benchmark::State& state) {
  ChartModel model;
  fill(model);
  model.setDetails(state.range(0) != 0);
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

BENCHMARK(BM_Paint)->Arg(0)->ArgName("details")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Arg(1)->ArgName("details")->Unit(benchmark::kMillisecond);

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
