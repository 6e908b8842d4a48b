// The configuration file: reading every key at start-up, and the write moments (closing, one
// colour). Each write replaces the whole file through a flushed temporary file, so the disk's
// flush time dominates; target: closing under 50 ms, start-up reading under 1 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/config/settings.h"

namespace {

using namespace inc;
namespace fs = std::filesystem;

fs::path benchFile() {
  const fs::path dir = fs::temp_directory_path() / "incubator-config-bench";
  fs::create_directories(dir);
  return dir / kConfigFileName;
}

// A file holding every key, as after a few runs.
fs::path fullFile() {
  const fs::path ini = benchFile();
  fs::remove(ini);
  Settings s;
  s.Eeprom.Lread = "Последнее считывание 14.12.24 10:15:30";
  (void)saveAtClose(ini, s, true);
  (void)saveDialogSettings(ini, s);
  for (ColorKey k : {ColorKey::T1, ColorKey::T2, ColorKey::T3, ColorKey::HM, ColorKey::Nagrev, ColorKey::Fon,
                     ColorKey::Gird})
    (void)saveColor(ini, k, 0x123456);
  (void)saveLogFont(ini, "DejaVu Sans", 10);
  (void)saveAnalysisFont(ini, "DejaVu Sans Mono", 9);
  return ini;
}

void BM_LoadSettings(benchmark::State& state) {
  const fs::path ini = fullFile();
  for (auto _ : state) benchmark::DoNotOptimize(loadSettings(ini));
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

void BM_SaveAtClose(benchmark::State& state) {
  const fs::path ini = fullFile();
  Settings s = loadSettings(ini);
  for (auto _ : state) {
    ++s.Form.Top;
    if (!saveAtClose(ini, s, true)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SaveAtClose)->Unit(benchmark::kMillisecond);

void BM_SaveColor(benchmark::State& state) {
  const fs::path ini = fullFile();
  int colour = 0;
  for (auto _ : state)
    if (!saveColor(ini, ColorKey::T1, ++colour)) state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveColor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
