#pragma once
// The dashboard's history and daily files: /api/history (the readings of any stretch of time, in
// buckets of equal time, from the daily log files and the readings the hub holds together),
// /api/days and the downloads of /days/<yyyy-mm-dd>.txt and .csv.
//
// Everything here runs on the server's connection threads: the files are read there, never in
// the program's thread, which only copies each reading into the hub.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/http/daily_history.h"
#include "core/http/dashboard_hub.h"
#include "core/result.h"

namespace inc {

// /api/history?points=N: 1000 buckets unless asked, at most 5000.
constexpr std::size_t kDefaultHistoryPoints = 1000;
constexpr std::size_t kMaxHistoryPoints = 5000;
// `from=all` reaches this far back when no incubation start is set.
constexpr int kAllRangeDays = 31;

struct HistorySources {
  // The daily log files' folder; none: the readings held in memory only.
  std::optional<std::filesystem::path> logDir;
  // The box's local date and time.
  std::function<LocalDateTime()> now;
  // The start of the incubation ([Incubation] Start) once the configuration has it: where `all`
  // begins. Unset, or answering nothing, `all` begins at the oldest daily file of the last
  // kAllRangeDays days.
  std::function<std::optional<LocalDateTime>()> incubationStart;
};

// A download of one day: its bytes and how they are served.
struct DayDownload {
  std::string body;
  std::string contentType;
  std::string fileName;
};

class DashboardHistory {
 public:
  DashboardHistory(const DashboardHub& hub, HistorySources sources, UtcOffsetFn utcOffset = localUtcOffsetSeconds);

  // GET /api/history with its three parameters as sent (absent: nullopt). The JSON, or the
  // operator's words for a parameter refused (answered 400).
  Result<std::string> historyJson(std::optional<std::string_view> from, std::optional<std::string_view> to,
                                  std::optional<std::string_view> points);
  // GET /api/days: every daily file, newest first.
  std::string daysJson();
  // GET /days/<name>: "yyyy-mm-dd.txt" as it is on disk, "yyyy-mm-dd.csv" as `incubator export`
  // writes it. Nothing for any other name, or when the folder holds no plain file of that day.
  std::optional<DayDownload> dayDownload(std::string_view name);

  // The range and buckets a request comes to, with its readings (for tests and benchmarks).
  struct Buckets {
    Bucketing bucketing;
    std::vector<HistoryBucket> buckets;
  };
  Buckets collect(WallSeconds from, WallSeconds to, std::size_t points);

 private:
  std::optional<WallSeconds> momentOf(std::string_view text, WallSeconds now, bool isFrom);
  WallSeconds allFrom(WallSeconds now);
  void addHeld(const Bucketing& b, const DailyLogFiles::Coverage& covered, std::vector<HistoryBucket>& buckets) const;
  std::string json(const Buckets& b) const;

  const DashboardHub& hub_;
  HistorySources sources_;
  UtcOffsetFn utcOffset_;
  std::unique_ptr<DailyLogFiles> files_;
};

}  // namespace inc
