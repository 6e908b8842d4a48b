// The whole per-reading path: bytes into the ring, frame search, decode, line appended, slots
// written. Target: under 2 µs per telemetry frame, no allocation but the line's own text.
// Live decoding also rebuilds the chart window that ends at the new line (150 lines by
// default); the CurvesOff variants show the path without drawing any curve.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "bench_support.h"
#include "core/graph/chart_presenter.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"

namespace {

using namespace inc;

using bench::FixedClock;

using bench::someFrames;

template <bool ByteByByte, bool CurvesOn = true>
void runReceive(benchmark::State& state) {
  const auto frames = someFrames();
  VectorReadingLog log;
  FixedClock clock;
  Station station({.log = &log, .clock = &clock}, NumberFormat(','));
  if (!CurvesOn) {
    ChartPresenter& g = station.graph();
    for (const auto curve : {ChartPresenter::kCurveT1, ChartPresenter::kCurveT2, ChartPresenter::kCurveT3,
                             ChartPresenter::kCurveHm})
      g.showCurve(curve, false);
  }
  std::size_t i = 0;
  // Warm up the reused buffers, then count only what the steady state allocates.
  for (int w = 0; w < 1000; ++w) station.receive(frames[w % frames.size()]);
  const std::size_t allocsBefore = bench::gAllocations.load();
  for (auto _ : state) {
    const auto& f = frames[i++ % frames.size()];
    if constexpr (ByteByByte) {
      for (std::size_t k = 0; k < f.size(); ++k) station.receive(std::span(f).subspan(k, 1));
    } else {
      station.receive(f);
    }
    // The periodic save empties the pending text every few minutes; keep it bounded here.
    if (station.pendingLogText().size() > 64 * 1024) station.savePending();  // no daily file: let go
  }
  const double allocs = static_cast<double>(bench::gAllocations.load() - allocsBefore);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = allocs / static_cast<double>(state.iterations());
}

void BM_ReceiveWholeFrame(benchmark::State& state) { runReceive<false>(state); }
void BM_ReceiveByteByByte(benchmark::State& state) { runReceive<true>(state); }

void BM_ReceiveWholeFrameCurvesOff(benchmark::State& state) { runReceive<false, false>(state); }
void BM_ReceiveByteByByteCurvesOff(benchmark::State& state) { runReceive<true, false>(state); }

BENCHMARK(BM_ReceiveWholeFrame);
BENCHMARK(BM_ReceiveByteByByte);
BENCHMARK(BM_ReceiveWholeFrameCurvesOff);
BENCHMARK(BM_ReceiveByteByByteCurvesOff);

}  // namespace

BENCHMARK_MAIN();
