// The journal's cost on the receive path: one reading's record (Windows-1251 conversion and one
// write() into the page cache). Its fdatasync comes from the run host's timer, at most once a
// second, and is not on this path. Target: far below the 4800-baud line's pace of a reading (tens of ms),
// and no allocation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "alloc_counter.h"
#include "platform/journal_file.h"

namespace {

namespace fs = std::filesystem;

void BM_JournalRecord(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("incubator-journal-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  {
    inc::platform::JournalFile::Recovery recovery;
    auto journal = std::move(*inc::platform::JournalFile::open(dir, dir / "log", "2024-12-14.txt", recovery));
    const std::string line = "14.12.2024 12:00:01  T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  Поворот лотков";
    for (int w = 0; w < 100; ++w) journal->record(line);
    const std::size_t allocsBefore = bench::gAllocations.load();
    std::int64_t n = 0;
    for (auto _ : state) {
      journal->record(line);
      // A save every 600 readings (10 minutes at one a second) keeps the file small, as in a run.
      if (++n % 600 == 0) {
        state.PauseTiming();
        journal->saving(dir / "log" / "2024-12-14.txt", 0);
        journal->saved(true);
        state.ResumeTiming();
      }
    }
    state.counters["allocs/reading"] = benchmark::Counter(
        static_cast<double>(bench::gAllocations.load() - allocsBefore) / static_cast<double>(state.iterations()));
    state.counters["syncs"] = static_cast<double>(journal->syncCount());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_JournalRecord);

}  // namespace

BENCHMARK_MAIN();
