#pragma once
// The daily log files as the dashboard's history reads them. Each file is summarized once, a
// minute at a time (the spread of each value, and where the minute's first line begins), and the
// summary grows with the file: a request reads only what was appended since the last one. A wide
// range is answered from the summaries alone; a narrow one (buckets under a minute) reads the
// lines of its stretch again, starting at its first minute.
//
// Used from the server's threads only, never from the program's: the files are read there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/http/history_point.h"
#include "core/log/log_files.h"

namespace inc {

// "yyyy-mm-dd" of a real date: the start of that day.
std::optional<WallSeconds> dayStartOfDate(std::string_view date);

// How a range is cut into buckets of equal time.
struct Bucketing {
  WallSeconds from = 0, to = 0;  // both included
  WallSeconds width = 1;         // seconds
  std::size_t count = 0;

  // At most `points` (1 or more) buckets over [from, to]. Buckets of a minute or more are a whole
  // number of minutes, with `from` widened to the start of its minute and `to` to the end of
  // its own: a file's minutes then fall each wholly into one bucket.
  static Bucketing over(WallSeconds from, WallSeconds to, std::size_t points);
  bool byMinutes() const { return width % 60 == 0; }
  // The bucket of a moment, when it lies in the range.
  std::optional<std::size_t> indexOf(WallSeconds at) const;
  WallSeconds startOf(std::size_t index) const { return from + static_cast<WallSeconds>(index) * width; }
};

// One daily file, summarized by minutes as far as it has been read.
class DayFileSummary {
 public:
  struct Minute {
    WallSeconds start = 0;
    std::uint64_t firstLineAt = 0;  // the byte offset of the minute's first line in the file
    HistoryBucket readings;
  };

  // The file's bytes from fedBytes() on. Only whole lines are taken: those a line break ends,
  // and a last one that names its time (a line being written has no time yet, or only part of
  // it); anything after is read again with the next bytes.
  void feed(std::string_view bytes);
  std::uint64_t fedBytes() const { return fed_; }
  // In the order of the file (the order of time, unless the clock was set back).
  const std::vector<Minute>& minutes() const { return minutes_; }
  // The lines `incubator export` gives a row.
  std::size_t readings() const { return readings_; }
  // The file's last reading with a time, and how many readings at its very second end the file.
  std::optional<WallSeconds> lastAt() const { return lastAt_; }
  std::size_t lastSecondCount() const { return lastSecondCount_; }
  WallSeconds earliestMinute() const { return earliest_; }
  WallSeconds latestMinute() const { return latest_; }

 private:
  void take(const HistoryPoint& p, std::uint64_t lineAt);
  Minute& minuteOf(WallSeconds minuteStart, std::uint64_t lineAt);

  std::uint64_t fed_ = 0;
  std::vector<Minute> minutes_;
  std::unordered_map<WallSeconds, std::size_t> minuteIndex_;
  std::size_t readings_ = 0;
  std::optional<WallSeconds> lastAt_;
  std::size_t lastSecondCount_ = 0;
  WallSeconds earliest_ = 0, latest_ = 0;
};

// The lines of a daily file's bytes that begin at `offset` in the file, split as Open splits them:
// each ended by CR LF, a lone CR or a lone LF, or by the end of the bytes (`ended` false).
// `each(line, lineAt, nextAt, ended)`, with the file offsets of the line and of what follows its
// break.
template <class Each>
void forEachHistoryLine(std::string_view bytes, std::uint64_t offset, Each&& each);

// The folder of daily log files ("yyyy-mm-dd.txt"). Safe to use from several threads.
class DailyLogFiles {
 public:
  explicit DailyLogFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // What the files cover of the latest readings: the last reading of the newest file that has
  // one, and how many readings at that second end it. A reading held in memory up to then is in
  // the file already.
  struct Coverage {
    std::optional<WallSeconds> lastAt;
    std::size_t lastSecondCount = 0;
  };
  // The files' readings in the range, added to `buckets` (as many as the bucketing has).
  Coverage collect(const Bucketing& bucketing, std::vector<HistoryBucket>& buckets);

  struct Day {
    std::string date;  // yyyy-mm-dd
    std::uintmax_t bytes = 0;
    std::size_t readings = 0;
  };
  // Every daily file, newest first.
  std::vector<Day> days();
  // The start of the day of the oldest daily file dated `earliest`'s day or later.
  std::optional<WallSeconds> oldestDayFrom(WallSeconds earliest);

  const std::filesystem::path& directory() const { return dir_; }

 private:
  struct File {
    std::string date;
    WallSeconds dayStart = 0;
  };
  struct Summary {
    FileStamp stamp;
    DayFileSummary content;
  };
  // The daily files there now, oldest first.
  std::vector<File> list() const;
  std::filesystem::path pathOf(const File& f) const { return dir_ / (f.date + ".txt"); }
  // The file's summary brought up to what is on disk now; nothing when it is no plain file.
  const DayFileSummary* refreshed(const File& f);
  void addMinutes(const DayFileSummary& s, const Bucketing& b, std::vector<HistoryBucket>& buckets) const;
  void addLines(const File& f, const DayFileSummary& s, const Bucketing& b, std::vector<HistoryBucket>& buckets) const;
  Coverage coverage(const std::vector<File>& files);

  const std::filesystem::path dir_;
  std::mutex mutex_;
  std::map<std::string, Summary> summaries_;
};

template <class Each>
void forEachHistoryLine(std::string_view bytes, std::uint64_t offset, Each&& each) {
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      each(bytes.substr(begin), offset + begin, offset + bytes.size(), false);
      return;
    }
    const std::size_t next = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    each(bytes.substr(begin, end - begin), offset + begin, offset + next, true);
    begin = next;
  }
}

}  // namespace inc
