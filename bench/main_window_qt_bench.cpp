// The main window's side of one reading: panels, the log's text view, the whole-log scroll bar
// and its hint, and the chart marked for rebuilding, for the shortest and the longest window;
// the same with the window repainted after every reading (the chart's window rebuilt and
// painted, as at the line's pace) and after every tenth (a burst after a stall); Open of a
// day's file through the window; one analysis over a full log in the window.
// Targets: a reading costs well under a millisecond of the GUI thread with the longest window,
// so that a batch of readings after a stall never holds the window up; Open of 99,000 lines,
// painted, within 0.15 s, with the process at most 30 MB larger; an analysis of 100000 lines
// stays under half a second.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include "bench_support.h"
#include "core/log/reading_log.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"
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

// Readings into a shown window whose chart window is `xScale` + 50 lines long; every
// `repaintEvery` readings (0: never) the window handles its events, which repaints it.
void readingsInTheWindow(benchmark::State& state, int xScale, int repaintEvery) {
  QTemporaryDir dir;
  auto w = shownWindow(dir);
  w->findChild<QScrollBar*>(QStringLiteral("ScrollBarXScale"))->setValue(xScale);
  ControllerSimulator sim({7, 0.0, 1000});
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < 512; ++i) frames.push_back(sim.nextTelemetry());
  // A window's worth of readings first, so every rebuild draws a full window.
  for (int i = 0; i < xScale + 50; ++i) w->station().receive(frames[i % frames.size()]);
  QApplication::processEvents();
  std::size_t i = 0;
  for (auto _ : state) {
    w->station().receive(frames[i++ % frames.size()]);
    if (repaintEvery && i % static_cast<std::size_t>(repaintEvery) == 0) QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadingInTheWindow(benchmark::State& state) {
  readingsInTheWindow(state, static_cast<int>(state.range(0)), 0);
}

void BM_ReadingAndRepaint(benchmark::State& state) {
  readingsInTheWindow(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:" && status >> value) return value;
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

// Open of a 99,000-line daily file in a shown window, until the window has painted it. The
// RSS counter is the resident size the open log adds to the bare window, in MB.
void BM_OpenInTheWindow(benchmark::State& state) {
  QTemporaryDir dir;
  const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "day.txt";
  {
    ControllerSimulator sim({7, 0.0, 1000});
    VectorReadingLog log;
    std::unique_ptr<ValueArrays> values = ValueArrays::allocate();
    bench::FixedClock clock;
    Station station({.log = &log, .clock = &clock, .values = values.get()}, NumberFormat(','));
    for (int i = 0; i < 99000; ++i) station.receive(sim.nextTelemetry());
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : log.lines()) out << line << "\r\n";
  }
  auto w = shownWindow(dir);
  malloc_trim(0);  // the file's making leaves freed memory that Open would only reuse
  const long bare = residentKiB();
  long grown = 0;
  for (auto _ : state) {
    if (!w->station().openLog(file)) state.SkipWithError("Open failed");
    QApplication::processEvents();
    state.PauseTiming();
    grown = std::max(grown, residentKiB() - bare);
    w->station().clearLog();
    QApplication::processEvents();
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.counters["RSS_MB"] = static_cast<double>(grown) / 1024.0;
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
  if (!w->station().openLog(file)) state.SkipWithError("Open failed");
  for (auto _ : state) benchmark::DoNotOptimize(w->station().analyseOutput('N'));
}

BENCHMARK(BM_ReadingInTheWindow)->Arg(100)->Arg(5000)->ArgName("XScale")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadingAndRepaint)
    ->ArgsProduct({{100, 5000}, {1, 10}})
    ->ArgNames({"XScale", "repaintEvery"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenInTheWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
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
