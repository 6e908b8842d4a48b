#pragma once
// Daily log files written as the station writes them (Windows-1251, each reading's line after a
// CR LF), for the tests of what reads them back.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/http/history_point.h"
#include "core/log/log_files.h"
#include "core/text/cp1251.h"
#include "sample_reading.h"

namespace inc::test {

// A reading every `stepSeconds` from `start`, `count` of them, T1 climbing by a hundredth of a
// degree a reading so that min, max and last of a bucket all differ; the status words carry
// Cyrillic, as most lines of a real file do.
inline std::vector<SampleReading> steadyReadings(const LocalDateTime& start, int count, int stepSeconds) {
  std::vector<SampleReading> out;
  out.reserve(static_cast<std::size_t>(count));
  const WallSeconds base = wallSecondsOf(start);
  for (int i = 0; i < count; ++i) {
    const Reading values{.t1 = 37.0 + (i % 50) * 0.1, .t2 = 37.4, .t3 = 25.1 + (i % 7) * 0.1,
                         .hm = 50 + i % 9, .outputs = 0x12, .status = kVentilation};
    out.emplace_back(values, wallDateTimeOf(base + static_cast<WallSeconds>(i) * stepSeconds));
  }
  return out;
}

// The bytes the station appends for these readings.
inline std::string dailyFileBytes(const std::vector<SampleReading>& readings) {
  std::string text;
  for (const auto& r : readings) {
    text += "\r\n";
    text += r.line;
  }
  return utf8ToCp1251(text);
}

inline void appendToDailyFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

}  // namespace inc::test
