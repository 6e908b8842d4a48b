// The main window's side of one reading: panels, the log's text view, the whole-log scroll bar
// and its hint, and the chart rebuilt for its window (the paint itself is chart_paint_qt_bench),
// for the shortest and the longest window; and one analysis over a full text-view log.
// Target: a reading costs well under a millisecond of the GUI thread with the longest window,
// so that a batch of readings after a stall never holds the window up; an analysis of 100000
// lines stays under half a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include "core/sim/controller_sim.h"
#include "gui/main_window.h"

namespace {

using namespace inc;

std::unique_ptr<gui::MainWindow> shownWindow(const QTemporaryDir& dir) {
  gui::MainWindowSetup setup;
  const QByteArray path = dir.path().toUtf8();
  setup.dataDir = {std::filesystem::path(std::u8string(path.begin(), path.end())),
                   DataDirSource::CommandLine};
  auto w = std::make_unique<gui::MainWindow>(setup);
  w->show();
  QApplication::processEvents();
  return w;
}

void BM_ReadingInTheWindow(benchmark::State& state) {
  QTemporaryDir dir;
  auto w = shownWindow(dir);
  w->findChild<QScrollBar*>(QStringLiteral("ScrollBarXScale"))->setValue(static_cast<int>(state.range(0)));
  ControllerSimulator sim({7, 0.0, 1000});
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < 512; ++i) frames.push_back(sim.nextTelemetry());
  // A window's worth of readings first, so every rebuild draws a full window.
  for (int i = 0; i < state.range(0) + 50; ++i) w->station().ComPort1RxChar(frames[i % frames.size()]);
  std::size_t i = 0;
  for (auto _ : state) w->station().ComPort1RxChar(frames[i++ % frames.size()]);
  state.SetItemsProcessed(state.iterations());
}

void BM_AnalysisOfTheTextViewLog(benchmark::State& state) {
  QTemporaryDir dir;
  auto w = shownWindow(dir);
  // Water heating switching every 20 lines: 5000 events.
  std::vector<std::string> lines;
  for (int i = 0; i < 100000; ++i) {
    lines.push_back("T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_" + std::string(i % 40 < 20 ? "2" : "_") +
                    "__5___  14.12.24 10:15:30");
  }
  const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "switching.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  if (!w->station().NLoad1Click(file)) state.SkipWithError("Open failed");
  for (auto _ : state) benchmark::DoNotOptimize(w->station().RunAnalysis('N'));
}

BENCHMARK(BM_ReadingInTheWindow)->Arg(100)->Arg(5000)->ArgName("XScale")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalysisOfTheTextViewLog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
