// Rebuilding the chart window as every reading does: W = 5050 (the longest window), all five
// curves on. Target: under 300 µs per rebuild, no allocation in steady state.
#include <benchmark/benchmark.h>

#include <cmath>

#include "alloc_counter.h"
#include "bench_support.h"
#include "core/station/station.h"

namespace {

using namespace inc;

using bench::FixedClock;

void BM_BuildCurves(benchmark::State& state) {
  const long lines = 20000;
  VectorReadingLog log;
  FixedClock clock;
  auto values = ValueArrays::allocate();
  ValueArrays& v = *values;
  Station station({.log = &log, .clock = &clock, .values = values.get()}, NumberFormat(','));
  for (long k = 0; k < lines; ++k) {
    log.append("T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30");
    v.T1Values[k] = 37.5 + std::sin(k / 50.0);
    v.T2Values[k] = 37.4 + std::cos(k / 40.0);
    v.T3Values[k] = 25 + k % 7 / 10.0;
    v.HmValues[k] = static_cast<std::uint8_t>(50 + k % 9);
    v.OutFlagValues[k] = static_cast<std::uint8_t>(k / 30 % 2);
  }
  ChartPresenter& g = station.graph();
  g.setWindowLength(ChartPresenter::kXScaleMax);
  g.showOutputCurve(true);
  long a = lines - 1;
  g.showWindowEndingAt(a);  // warm up
  const std::size_t allocsBefore = bench::gAllocations.load();
  for (auto _ : state) {
    g.showWindowEndingAt(a);
    a = a > 6000 ? a - 1 : lines - 1;  // a window that moves, as scrolling through the log does
    benchmark::DoNotOptimize(g.chart().curve(0).y.data());
  }
  const double allocs = static_cast<double>(bench::gAllocations.load() - allocsBefore);
  state.counters["allocs/rebuild"] = allocs / static_cast<double>(state.iterations());
  state.counters["points"] = static_cast<double>(5 * g.chart().curve(0).size());
  if (g.chart().curve(3).size() != 5050) state.SkipWithError("the window is not 5050 points long");
}

BENCHMARK(BM_BuildCurves)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
