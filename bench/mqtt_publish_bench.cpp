// What publishing adds to one reading on the receive path: the publisher builds the reading's
// JSON from the taken reading and copies it into the outbox (a mutex, one entry, the message's
// text). Target: under 20 µs per reading and no allocation beyond the message itself. Also the
// outbox's memory per waiting reading, and the JSON building on its own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "alloc_counter.h"
#include "bench_support.h"
#include "core/mqtt/mqtt_outbox.h"
#include "core/mqtt/mqtt_publisher.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"

namespace {

using namespace inc;

using bench::FixedClock;

using bench::someFrames;

// The publisher behind a pointer, so the station can be made before it.
struct Forward final : StationObserver {
  StationObserver* to = nullptr;
  void readingTaken(const TakenReading& r) override {
    if (to) to->readingTaken(r);
  }
  void latchesChanged(const AlarmLatches& l) override {
    if (to) to->latchesChanged(l);
  }
};

// The whole receive path for one telemetry frame, with or without publishing. With the broker
// away the outbox is full and every new reading pushes the oldest out: the steady state of a
// long outage, and the dearest one.
template <bool Publishing>
void runReceive(benchmark::State& state) {
  const auto frames = someFrames();
  VectorReadingLog log;
  FixedClock clock;
  Forward forward;
  Station station({.log = &log, .clock = &clock, .observer = &forward}, NumberFormat(','));
  ChartPresenter& g = station.graph();
  // the chart's cost is measured elsewhere
  for (const auto curve : {ChartPresenter::kCurveT1, ChartPresenter::kCurveT2, ChartPresenter::kCurveT3,
                           ChartPresenter::kCurveHm})
    g.showCurve(curve, false);
  MqttOutbox outbox;
  MqttPublisher publisher(station.readout(), outbox);
  if (Publishing) forward.to = &publisher;
  const std::size_t warmUp = Publishing ? MqttOutbox::kCapacity + 1000 : 1000;
  for (std::size_t w = 0; w < warmUp; ++w) {
    station.receive(frames[w % frames.size()]);
    station.savePending();  // no daily file: the pending text is let go
  }
  std::size_t i = 0;
  const std::size_t allocsBefore = bench::gAllocations.load();
  for (auto _ : state) {
    station.receive(frames[i++ % frames.size()]);
    if (station.pendingLogText().size() > 64 * 1024) station.savePending();
  }
  state.counters["allocs/reading"] = static_cast<double>(bench::gAllocations.load() - allocsBefore) /
                                     static_cast<double>(state.iterations());
  state.counters["outbox"] = static_cast<double>(outbox.size());
}

void BM_ReceiveWithoutPublishing(benchmark::State& state) { runReceive<false>(state); }
void BM_ReceivePublishingBrokerAway(benchmark::State& state) { runReceive<true>(state); }

const TakenReading& kReading = bench::kSampleReading;

// The publisher's own part, the outbox draining as a connected client drains it.
void BM_PublisherReadingWhileConnected(benchmark::State& state) {
  VectorReadingLog log;
  FixedClock clock;
  Station station({.log = &log, .clock = &clock}, NumberFormat(','));
  MqttOutbox outbox;
  MqttPublisher publisher(station.readout(), outbox);
  std::size_t allocs = 0;
  int mid = 0;
  for (auto _ : state) {
    const std::size_t before = bench::gAllocations.load();
    publisher.readingTaken(kReading);
    publisher.latchesChanged(station.latches());
    allocs += bench::gAllocations.load() - before;
    state.PauseTiming();
    while (auto e = outbox.handNext()) {
      outbox.handed(e->serial, ++mid);
      outbox.acknowledged(mid);
    }
    state.ResumeTiming();
  }
  state.counters["allocs/reading"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// Heap taken by the outbox per waiting reading, filled to its 100,000.
void BM_OutboxMemoryPerReading(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    auto outbox = std::make_unique<MqttOutbox>();
    std::string json;
    appendReadingJson(json, kReading, &localUtcOffsetSeconds);
    for (std::size_t k = 0; k < MqttOutbox::kCapacity; ++k) outbox->pushReading(json);
    const std::size_t after = mallinfo2().uordblks;
    state.counters["bytes/reading"] = static_cast<double>(after - before) / MqttOutbox::kCapacity;
    state.counters["message bytes"] = static_cast<double>(json.size());
  }
}

// One reading's JSON: the UTC offset from the cache of the local hour as the publisher takes
// it, and asked of the system (mktime) for every reading.
template <UtcOffsetFn Offset>
void runReadingJson(benchmark::State& state) {
  std::string out;
  out.reserve(1024);
  for (auto _ : state) {
    out.clear();
    appendReadingJson(out, kReading, Offset);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_ReadingJson(benchmark::State& state) { runReadingJson<&localUtcOffsetSeconds>(state); }
void BM_ReadingJsonAskingTheZoneEachTime(benchmark::State& state) {
  runReadingJson<&systemUtcOffsetSeconds>(state);
}

BENCHMARK(BM_ReceiveWithoutPublishing);
BENCHMARK(BM_ReceivePublishingBrokerAway);
BENCHMARK(BM_PublisherReadingWhileConnected);
BENCHMARK(BM_OutboxMemoryPerReading)->Iterations(1);
BENCHMARK(BM_ReadingJson);
BENCHMARK(BM_ReadingJsonAskingTheZoneEachTime);

}  // namespace

BENCHMARK_MAIN();
