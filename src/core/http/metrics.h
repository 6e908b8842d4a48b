#pragma once
// The program as a Prometheus target: what GET /metrics shows (the text exposition format,
// version 0.0.4), kept from the program's events. A hatchery with many boxes scrapes each one and
// alerts from one place; the incubator's name is Prometheus' own target label, never ours.
//
// The program's thread feeds the board as each reading, latch change, port change and counted
// fault comes (a copy of a few numbers under a short lock, no allocation); the server's threads
// take a copy and format it. A scrape never touches a file and never waits for the program.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "core/log/reading_line.h"
#include "core/mqtt/mqtt_payloads.h"
#include "core/ports.h"
#include "core/station/station_state.h"

namespace inc {

inline constexpr std::string_view kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// What /metrics shows, as plain numbers.
struct MetricsSnapshot {
  bool hasReading = false;  // none yet: the reading's gauges are left out, not shown as zero
  Reading latest;
  std::int64_t latestAt = 0;  // the latest reading's time of decoding, Unix seconds
  AlarmFlags alarm;
  bool portOpen = false;
  // Counted since the program started (Prometheus takes a restart's drop to zero as a reset).
  std::uint64_t readings = 0;
  std::uint64_t crcMismatches = 0;
  std::uint64_t framesIgnored = 0;
  std::uint64_t logWriteFailures = 0;
  std::uint64_t mqttDropped = 0;
};

// Appends the exposition of `m` to `out`: every family with its HELP and TYPE, `version` in
// incubator_build_info's label.
void appendMetricsText(std::string& out, const MetricsSnapshot& m, std::string_view version);

// Seconds since 1970-01-01 UTC of a local date and time that is `utcOffsetSeconds` east of UTC.
std::int64_t unixSeconds(const LocalDateTime& local, int utcOffsetSeconds);

// The metrics as they stand, shared between the program's thread (the feeds) and the server's.
class MetricsBoard {
 public:
  explicit MetricsBoard(UtcOffsetFn utcOffset = localUtcOffsetSeconds);

  // ---- fed by the program ----
  void reading(const TakenReading& reading);
  void alarm(AlarmFlags flags);
  void port(bool open);
  void crcMismatch();
  void frameIgnored();
  void logWriteFailed();
  // The MQTT outbox's own count of readings it had to drop, asked at each scrape; without one
  // (publishing off) the count stays 0. `total` must be safe to call from any thread.
  void countMqttDropsFrom(std::function<std::uint64_t()> total);

  // ---- read by the server ----
  MetricsSnapshot snapshot() const;
  void appendText(std::string& out, std::string_view version) const;

 private:
  const UtcOffsetFn utcOffset_;
  mutable std::mutex mutex_;
  MetricsSnapshot m_;
  std::function<std::uint64_t()> mqttDropped_;
};

// The sink that keeps the metrics: every event of the station that /metrics shows or counts.
class MetricsSink final : public StationObserver {
 public:
  // The board starts with the station's latches as they stand.
  MetricsSink(const AlarmLatches& latches, MetricsBoard& board);

  void readingTaken(const TakenReading& reading) override;
  void latchesChanged(const AlarmLatches& latches) override;
  void crcMismatch() override;
  void packetIgnored(std::uint8_t kind) override;
  void logWriteFailed() override;

 private:
  MetricsBoard& board_;
};

}  // namespace inc
