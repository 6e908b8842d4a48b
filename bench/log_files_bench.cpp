// Opening a full daily log file, reading one in blocks as the commands do, and analysing a full
// log.
// Targets: Open of a 100000-line daily file (about 8 MB) into the reading log and the value
// arrays under 150 ms, and within 4x of merely reading the file and splitting it into lines
// (the ratio is printed at the end of the run); the block reader allocates for the lines it
// keeps, nothing per byte (allocs/line does not grow with the line length); each output
// analysis over 100000 lines under 50 ms.
#include "alloc_counter.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/analysis/output_analysis.h"
#include "core/log/log_files.h"
#include "core/log/log_reader.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"
#include "core/text/cp1251.h"

namespace {

using namespace inc;
namespace fs = std::filesystem;

// One second further on every reading, as the controller measures.
class TickingClock final : public Clock {
 public:
  LocalDateTime now() const override {
    const long s = seconds_++;
    return {2024,
            12,
            14,
            static_cast<int>(s / 3600 % 24),
            static_cast<int>(s / 60 % 60),
            static_cast<int>(s % 60)};
  }

 private:
  mutable long seconds_ = 0;
};

// A clock that stands still: every reading of one second, the retry pause never over.
using bench::FixedClock;

// A day of simulated readings, decoded as live, then laid out as the periodic save lays out a
// daily file: an empty first line and CR LF before each reading. 99999 readings + the empty
// line = 100000 lines, the most an Open takes without complaint.
struct DailyFixture {
  fs::path dir = fs::temp_directory_path() / "incubator-log-bench";
  fs::path file = dir / "2024-12-14.txt";
  fs::path utf8File = dir / "2024-12-14-utf8.txt";  // the same lines as UTF-8 after a byte order mark
  std::vector<std::string> lines;                   // the decoded readings
  std::size_t bytes = 0;

  DailyFixture() {
    VectorReadingLog log;
    TickingClock clock;
    Station station({.log = &log, .clock = &clock}, NumberFormat(','));
    Options options = station.options();
    options.RoundTemperatures = false;  // the longer "00.0000" lines
    station.applyOptions(options);
    ControllerSimulator sim({7, 0, 1000});
    for (int i = 0; i < 99999; ++i) station.receive(sim.nextTelemetry());
    lines = log.lines();
    fs::create_directories(dir);
    std::string text;
    for (const auto& l : lines) text += "\r\n" + l;
    const std::string onDisk = utf8ToCp1251(text);
    std::ofstream(file, std::ios::binary) << onDisk;
    std::ofstream(utf8File, std::ios::binary) << "\xEF\xBB\xBF" << text;
    bytes = onDisk.size();
  }
  ~DailyFixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const DailyFixture& fixture() {
  static DailyFixture f;
  return f;
}

// The floor: the file's bytes read and cut into lines, nothing decoded or converted.
void BM_ReadAndSplitLines(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    const auto bytes = readFileBytes(f.file);
    std::vector<std::string> lines;
    lines.reserve(100001);
    std::size_t begin = 0;
    const std::string& b = *bytes;
    while (begin < b.size()) {
      std::size_t end = b.find('\n', begin);
      if (end == std::string::npos) end = b.size();
      lines.emplace_back(b.data() + begin, end - begin - (end > begin && b[end - 1] == '\r'));
      begin = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// Open as the menu runs it: read, decode, split, rebuild the five arrays, replace the lines.
void BM_OpenDailyLogFile(benchmark::State& state) {
  const auto& f = fixture();
  VectorReadingLog log;
  TickingClock clock;
  Station station({.log = &log, .clock = &clock}, NumberFormat(','));
  for (auto _ : state) {
    if (!station.openLog(f.file)) state.SkipWithError("Open failed");
    benchmark::DoNotOptimize(station.values().T1Values.data());
  }
  state.counters["lines"] = static_cast<double>(log.lineCount());
  state.counters["MB"] = static_cast<double>(f.bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// The commands' reader: 64 KiB blocks fed to the line splitter, each line handed on as it ends.
// Arg 0: the Windows-1251 daily file; arg 1: the same lines in UTF-8 after a byte order mark,
// read twice (the encoding check first, as the commands do).
void BM_BlockReadLogFile(benchmark::State& state) {
  const auto& f = fixture();
  const fs::path& file = state.range(0) == 0 ? f.file : f.utf8File;
  std::vector<char> block(std::size_t{1} << 16);
  std::size_t lines = 0, fileBytes = 0;
  const std::size_t allocsBefore = bench::gAllocations.load();
  const auto readAll = [&](std::FILE* in, const std::function<void(std::string_view)>& take) {
    fileBytes = 0;
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) {
      fileBytes += n;
      take(std::string_view(block.data(), n));
    }
  };
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
      state.SkipWithError("cannot open the file");
      break;
    }
    LogEncodingCheck check;
    if (state.range(0) != 0) {
      readAll(in, [&](std::string_view bytes) { check.feed(bytes); });
      std::rewind(in);
    }
    std::size_t bytesInLines = 0;
    LogLineSplitter splitter(check.utf8(), [&](std::string_view line) {
      bytesInLines += line.size();
      return true;
    });
    readAll(in, [&](std::string_view bytes) { splitter.feed(bytes); });
    splitter.finish();
    std::fclose(in);
    lines = splitter.lineCount();
    benchmark::DoNotOptimize(bytesInLines);
  }
  const double allocs = static_cast<double>(bench::gAllocations.load() - allocsBefore);
  state.SetLabel(state.range(0) == 0 ? "windows-1251" : "utf-8");
  state.counters["allocs/line"] = allocs / static_cast<double>(state.iterations() * lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
}

void BM_OutputAnalysis(benchmark::State& state) {
  const auto& f = fixture();
  VectorReadingLog log;
  std::vector<std::string> lines{""};
  lines.insert(lines.end(), f.lines.begin(), f.lines.end());
  log.replaceAll(std::move(lines), false);
  const AnalysisKind& kind = analysisKinds()[static_cast<std::size_t>(state.range(0))];
  std::size_t events = 0;
  for (auto _ : state) {
    const std::string result = runOutputAnalysis(kind, log);
    events = static_cast<std::size_t>(std::count(result.begin(), result.end(), '\n')) - 1;
    benchmark::DoNotOptimize(result.data());
  }
  state.SetLabel(std::string(1, kind.code));
  state.counters["events"] = static_cast<double>(events);
}

// The worst case: water heating switches on every line, so every line writes an event line
// with both temperatures.
void BM_OutputAnalysisEveryLineAnEvent(benchmark::State& state) {
  VectorReadingLog log;
  for (int i = 0; i < 100000; ++i)
    log.append(std::string("T1=37,5625  T2=37,4375  T3=25,1  HM=55  OUT=") +
               (i % 2 ? "_2__5___" : "________") + "  14.12.24 10:15:30_Проветривание_Лотки");
  const AnalysisKind& kind = *findAnalysis('N');
  for (auto _ : state) benchmark::DoNotOptimize(runOutputAnalysis(kind, log).data());
  state.counters["events"] = 100000 - 1;
}

// Saves that keep failing (a full disk, a vanished folder). A periodic save that fails costs
// one conversion of the pending text and one refused open, once per save interval; the pending
// text keeps every reading until a save succeeds. Arg: readings pending (600: ten minutes at
// one a second, 86400: a whole day of failures). Reports the pending bytes per reading.
void BM_FailingPeriodicSave(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "incubator-failing-save-bench";
  fs::create_directories(dir / "2024-12-14.txt");  // a folder where the day's file should be
  VectorReadingLog log;
  FixedClock clock;
  Station station({.log = &log, .clock = &clock}, NumberFormat(','));
  station.setDailyLogDirectory(dir);
  ControllerSimulator sim({7, 0, 1000});
  for (long i = 0; i < state.range(0); ++i) station.receive(sim.nextTelemetry());
  for (auto _ : state) station.savePending();
  state.counters["pending_bytes_per_reading"] =
      static_cast<double>(station.pendingLogText().size()) / static_cast<double>(state.range(0));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Saving off, the log full and the daily file unwritable: each further reading decodes as
// usual; the write of the whole log is tried again once a minute, not at every reading.
void BM_ReadingAtTheLineLimitWhileTheFileFails(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "incubator-capacity-bench";
  fs::create_directories(dir / "2024-12-14.txt");
  VectorReadingLog log;
  FixedClock clock;
  Station station({.log = &log, .clock = &clock}, NumberFormat(','));
  station.setDailyLogDirectory(dir);
  Options options = station.options();
  options.SaveIntervalMinutes = 0;
  station.applyOptions(options);
  ControllerSimulator sim({7, 0, 1000});
  for (std::size_t i = 0; i < Station::kMaxLines; ++i) station.receive(sim.nextTelemetry());
  const auto frame = sim.nextTelemetry();
  for (auto _ : state) station.receive(frame);
  state.SetItemsProcessed(state.iterations());
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK(BM_FailingPeriodicSave)->Arg(600)->Arg(86400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingAtTheLineLimitWhileTheFileFails)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDailyLogFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockReadLogFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputAnalysis)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputAnalysisEveryLineAnEvent)->Unit(benchmark::kMillisecond);

// Keeps the times of the run so that Open can be set against the floor.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Single runs, or the median when repeated.
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Iteration) times[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto open = reporter.times.find("BM_OpenDailyLogFile");
  const auto floor = reporter.times.find("BM_ReadAndSplitLines");
  if (open != reporter.times.end() && floor != reporter.times.end() && floor->second > 0)
    std::printf("Open / read-and-split: %.2f (target: at most 4)\n", open->second / floor->second);
  benchmark::Shutdown();
  return 0;
}
