// The dashboard's history over a whole incubation: 21 daily files of about 33,000 readings each
// (one every 2.6 s, about 700,000 in all), written here as the station writes them.
// Targets: /api/history over the whole incubation (`all`) at most 1 s the first time (every
// file summarized), at most 50 ms after (the summaries kept); the other ranges the page asks
// for within the same 50 ms, as is a request right after the day's file grew by a reading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/http/history.h"
#include "core/log/log_files.h"
#include "core/ports.h"
#include "core/text/cp1251.h"

namespace {

using namespace inc;
namespace fs = std::filesystem;

constexpr int kDays = 21;
// 2.6 s on average: steps of 3, 3, 2, 3, 2 seconds.
constexpr int kSteps[] = {3, 3, 2, 3, 2};

std::string lineAt(WallSeconds at, int i) {
  const Reading r{.t1 = 37.5 + (i % 17) * 0.1, .t2 = 37.4 - (i % 5) * 0.1, .t3 = 25.1 + (i % 11) * 0.1,
                  .hm = 50 + i % 13, .outputs = static_cast<std::uint8_t>(i % 3 ? 0x12 : 0x02),
                  .status = static_cast<std::uint8_t>(i % 4 ? kVentilation : 0)};
  std::string line;
  buildReadingLine(line, r, wallDateTimeOf(at), NumberFormat(','));
  return line;
}

// The 21 days up to now, each file holding its own day's readings.
struct Incubation {
  fs::path dir = fs::temp_directory_path() / "incubator-history-bench";
  std::size_t readings = 0;
  std::uintmax_t bytes = 0;
  WallSeconds lastAt = 0;

  Incubation() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const WallSeconds now = wallSecondsOf(SystemClock().now());
    std::string text;
    std::string day;
    const auto writeDay = [&] {
      const std::string bytesOfDay = utf8ToCp1251(text);
      bytes += bytesOfDay.size();
      std::ofstream(dir / (day + ".txt"), std::ios::binary) << bytesOfDay;
      text.clear();
    };
    int i = 0;
    for (WallSeconds at = now - kDays * 86400; at <= now; at += kSteps[i % 5], ++i) {
      const std::string date = formatIsoDate(wallDateTimeOf(at));
      if (date != day && !text.empty()) writeDay();
      day = date;
      text += "\r\n";
      text += lineAt(at, i);
      lastAt = at;
      ++readings;
    }
    writeDay();
  }
  ~Incubation() { fs::remove_all(dir); }
  fs::path todayFile() const { return dir / dailyLogFileName(wallDateTimeOf(lastAt)); }
};

Incubation& incubation() {
  static Incubation i;
  return i;
}

HistorySources sources() { return {incubation().dir, [] { return SystemClock().now(); }, {}}; }

void reportSize(benchmark::State& state) {
  state.counters["readings"] = static_cast<double>(incubation().readings);
  state.counters["MB"] = static_cast<double>(incubation().bytes) / 1e6;
}

// Every file read and summarized: a fresh history each time.
void BM_HistoryAllFirstRequest(benchmark::State& state) {
  DashboardHub hub;
  for (auto _ : state) {
    DashboardHistory history(hub, sources());
    auto json = history.historyJson("all", std::nullopt, "1000");
    benchmark::DoNotOptimize(json);
  }
  reportSize(state);
}
BENCHMARK(BM_HistoryAllFirstRequest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The page's ranges, from the kept summaries (and the day's file read again by seconds for the
// narrow ones).
void BM_HistoryWarmRequest(benchmark::State& state) {
  static const char* const kRanges[] = {"all", "-7d", "-24h", "-6h", "-1h"};
  const char* range = kRanges[state.range(0)];
  DashboardHub hub;
  DashboardHistory history(hub, sources());
  (void)history.historyJson("all", std::nullopt, "1000");
  for (auto _ : state) {
    auto json = history.historyJson(range, std::nullopt, std::to_string(state.range(1)));
    benchmark::DoNotOptimize(json);
  }
  state.SetLabel(std::string(range) + ", " + std::to_string(state.range(1)) + " points");
  reportSize(state);
}
BENCHMARK(BM_HistoryWarmRequest)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1000}})
    ->Args({0, 5000})
    ->Unit(benchmark::kMillisecond);

// The day's file grows by a reading between two requests: only the new bytes are read.
void BM_HistoryAfterTheDayGrew(benchmark::State& state) {
  DashboardHub hub;
  DashboardHistory history(hub, sources());
  (void)history.historyJson("all", std::nullopt, "1000");
  Incubation& inc = incubation();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(inc.todayFile(), std::ios::binary | std::ios::app) << utf8ToCp1251("\r\n" + lineAt(inc.lastAt, i++));
    state.ResumeTiming();
    auto json = history.historyJson("all", std::nullopt, "1000");
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_HistoryAfterTheDayGrew)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
