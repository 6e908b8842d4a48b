#pragma once
// One reading as the dashboard's history counts it: its moment and its four values, and the
// spread of the readings of a stretch of time (a bucket) as the history hands it out.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/log/reading_line.h"

namespace inc {

// A moment as the reading lines name it: seconds since 1970-01-01 of the local wall clock. The
// lines carry no zone, so neither does this; the offset is put on only when a time is written out.
using WallSeconds = std::int64_t;
WallSeconds wallSecondsOf(const LocalDateTime& t);
LocalDateTime wallDateTimeOf(WallSeconds s);

struct HistoryPoint {
  WallSeconds at = 0;
  std::array<double, 4> values{};  // T1, T2, T3, HM
};

// A line of a daily file (its bytes as on disk: the numbers, the date and the time are ASCII in
// either encoding) as the history takes it. `reading`: `incubator export` would give it a row
// (its values convert); `point`: it also names a valid date and time.
struct LineAsHistory {
  bool reading = false;
  std::optional<HistoryPoint> point;
};
LineAsHistory lineAsHistory(std::string_view line);

// The lowest, the highest and the last of one value over a bucket's readings.
struct ValueSpread {
  double min = 0, max = 0, last = 0;
};

// The readings of one stretch of time. Added in the order they were taken, so that `last` is the
// latest one.
struct HistoryBucket {
  std::uint32_t n = 0;
  std::array<ValueSpread, 4> values{};

  void add(const HistoryPoint& p);
  // `later` holds readings taken after this one's.
  void merge(const HistoryBucket& later);
};

}  // namespace inc
