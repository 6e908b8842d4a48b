/*
 * Turns a folder of dated log files into time buckets of readings. A request cuts its range into
 * buckets, lists the files by date, brings the summary of each file near the range up to date, and
 * adds either whole minutes from the summary or single lines read again from the file. Summaries
 * stay in a map between requests and are matched to the disk by file stamp, so an unchanged file
 * is not read for its summary. That map is shared between threads: collect() and days() hold the
 * mutex while they refresh it and use what it returns.
 */
#include "core/http/daily_history.h"

#include <algorithm>
#include <system_error>

#include "core/log/log_reader.h"

namespace inc {
namespace {

namespace fs = std::filesystem;

constexpr WallSeconds kDay = 86400;

// Division truncates toward zero, so a negative time needs one step more: for s = -30 and unit =
// 60, q is 0 and the result is -60.
WallSeconds floorTo(WallSeconds s, WallSeconds unit) {
  const WallSeconds q = s / unit;
  return (q * unit > s ? q - 1 : q) * unit;
}

// Right for a >= 0 and b > 0 only; the callers pass lengths of at least 1.
WallSeconds ceilDiv(WallSeconds a, WallSeconds b) { return (a + b - 1) / b; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<WallSeconds> dayStartOfDate(std::string_view date) {
  // Checked first, since the fixed positions read below need all ten characters.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(date[i])) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (date[i] - '0');
    return v;
  };
  const LocalDateTime t{number(0, 4), number(5, 2), number(8, 2), 0, 0, 0};
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return std::nullopt;
  const WallSeconds start = wallSecondsOf(t);
  if (wallDateTimeOf(start).day != t.day) return std::nullopt;  // 31 April and the like
  return start;
}

Bucketing Bucketing::over(WallSeconds from, WallSeconds to, std::size_t points) {
  Bucketing b;
  // Zero points count as one, and a reversed range shrinks to the single second `from`.
  const auto n = static_cast<WallSeconds>(std::max<std::size_t>(points, 1));
  to = std::max(from, to);
  b.width = std::max<WallSeconds>(1, ceilDiv(to - from + 1, n));
  if (b.width >= 60) {
    from = floorTo(from, 60);
    to = floorTo(to, 60) + 59;
    // Worked out again because the widened range can need more buckets. For 30 to 3629 in 10
    // points the width is first 360; widened to 0 to 3659, that would make 11 buckets, so it
    // becomes 420 and gives 9.
    b.width = ceilDiv(ceilDiv(to - from + 1, n), 60) * 60;
  }
  b.from = from;
  b.to = to;
  b.count = static_cast<std::size_t>(ceilDiv(to - from + 1, b.width));
  return b;
}

std::optional<std::size_t> Bucketing::indexOf(WallSeconds at) const {
  if (at < from || at > to) return std::nullopt;
  return static_cast<std::size_t>((at - from) / width);
}

// ---- one file's summary ----

void DayFileSummary::feed(std::string_view bytes) {
  std::uint64_t offset = fed_;
  if (fed_ == 0 && bytes.starts_with(kLogByteOrderMark)) {
    bytes.remove_prefix(kLogByteOrderMark.size());
    offset = fed_ = kLogByteOrderMark.size();
  }
  forEachHistoryLine(bytes, offset, [&](std::string_view line, std::uint64_t lineAt, std::uint64_t nextAt, bool ended) {
    const LineAsHistory h = lineAsHistory(line);
    // A last line without its time may still be being written: it is read again next time.
    if (!ended && !h.point) return;
    // Counted apart from the minutes: a reading without a point adds to readings() but reaches no
    // bucket.
    if (h.reading) ++readings_;
    if (h.point) take(*h.point, lineAt);
    fed_ = nextAt;
  });
}

void DayFileSummary::take(const HistoryPoint& p, std::uint64_t lineAt) {
  const WallSeconds minute = floorTo(p.at, 60);
  minuteOf(minute, lineAt).readings.add(p);
  // Counts the run of equal times at the end: two lines at 12:00:05 give 2, and a following one at
  // any other second, even an earlier one, starts again at 1.
  if (lastAt_ == p.at) {
    ++lastSecondCount_;
  } else {
    lastAt_ = p.at;
    lastSecondCount_ = 1;
  }
}

// `lineAt` matters only for a new minute, so one met again after the clock was set back keeps its
// first offset. The reference holds until the next minute is added, which may move the vector; the
// index therefore stores positions.
DayFileSummary::Minute& DayFileSummary::minuteOf(WallSeconds minuteStart, std::uint64_t lineAt) {
  if (!minutes_.empty() && minutes_.back().start == minuteStart) return minutes_.back();
  if (const auto it = minuteIndex_.find(minuteStart); it != minuteIndex_.end()) return minutes_[it->second];
  if (minutes_.empty()) earliest_ = latest_ = minuteStart;
  earliest_ = std::min(earliest_, minuteStart);
  latest_ = std::max(latest_, minuteStart);
  minuteIndex_.emplace(minuteStart, minutes_.size());
  minutes_.push_back({minuteStart, lineAt, {}});
  return minutes_.back();
}

// ---- the folder ----

std::vector<DailyLogFiles::File> DailyLogFiles::list() const {
  std::vector<File> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != 14 || !name.ends_with(".txt")) continue;
    const std::string date = name.substr(0, 10);
    if (const auto start = dayStartOfDate(date)) files.push_back({date, *start});
  }
  // Dates of fixed width with the year first sort as text in order of time.
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.date < b.date; });
  return files;
}

// The caller holds mutex_. The pointer leads into the map and stays good while other files are
// refreshed, until this file's entry is replaced or erased.
const DayFileSummary* DailyLogFiles::refreshed(const File& f) {
  const fs::path path = pathOf(f);
  const auto stamp = plainFileStamp(path);
  if (!stamp) {
    summaries_.erase(f.date);
    return nullptr;
  }
  auto it = summaries_.find(f.date);
  if (it != summaries_.end() && it->second.stamp == *stamp) return &it->second.content;
  // Grown in place: only its new bytes are read. Anything else (replaced, cut, rewritten): again
  // from its start.
  const bool grown = it != summaries_.end() && stamp->identity == it->second.stamp.identity &&
                     stamp->size > it->second.stamp.size && stamp->size >= it->second.content.fedBytes();
  // A fresh summary has fedBytes() at 0, so the read below takes the whole file; a grown one
  // continues after the last line taken.
  if (!grown) it = summaries_.insert_or_assign(f.date, Summary{}).first;
  Summary& s = it->second;
  auto tail = readPlainFileFrom(path, s.content.fedBytes());
  if (!tail) {
    summaries_.erase(it);
    return nullptr;
  }
  s.content.feed(tail->bytes);
  s.stamp = tail->stamp;
  return &s.content;
}

DailyLogFiles::Coverage DailyLogFiles::coverage(const std::vector<File>& files) {
  // Newest first, stopping at the first file with a timed reading, so older files are not
  // refreshed for this.
  for (auto f = files.rbegin(); f != files.rend(); ++f) {
    const DayFileSummary* s = refreshed(*f);
    if (s && s->lastAt()) return {s->lastAt(), s->lastSecondCount()};
  }
  return {};
}

DailyLogFiles::Coverage DailyLogFiles::collect(const Bucketing& b, std::vector<HistoryBucket>& buckets) {
  std::lock_guard lock(mutex_);
  const std::vector<File> files = list();
  // The day's file takes the readings of that day, and those of the day before still waiting
  // for the save at midnight.
  const WallSeconds firstDay = floorTo(b.from, kDay), lastDay = floorTo(b.to, kDay) + kDay;
  for (const File& f : files) {
    if (f.dayStart < firstDay || f.dayStart > lastDay) continue;
    const DayFileSummary* s = refreshed(f);
    if (!s || s->minutes().empty() || s->latestMinute() + 59 < b.from || s->earliestMinute() > b.to) continue;
    if (b.byMinutes()) addMinutes(*s, b, buckets);
    else addLines(f, *s, b, buckets);
  }
  return coverage(files);
}

void DailyLogFiles::addMinutes(const DayFileSummary& s, const Bucketing& b, std::vector<HistoryBucket>& buckets) const {
  // The start alone decides the bucket, because Bucketing::over aligns both range and width to
  // minutes here.
  for (const auto& m : s.minutes())
    if (const auto i = b.indexOf(m.start)) buckets[*i].merge(m.readings);
}

void DailyLogFiles::addLines(const File& f, const DayFileSummary& s, const Bucketing& b,
                             std::vector<HistoryBucket>& buckets) const {
  // Every line of the range lies at or after the first line of the range's earliest minute.
  std::optional<std::uint64_t> start;
  // A minute partly in the range counts: with `from` at 90, the minute 60 to 119 is included, and
  // indexOf() below drops its lines before 90.
  for (const auto& m : s.minutes())
    if (m.start + 59 >= b.from && m.start <= b.to) start = std::min(start.value_or(m.firstLineAt), m.firstLineAt);
  if (!start) return;
  auto tail = readPlainFileFrom(pathOf(f), *start);
  if (!tail) return;
  // Only as far as the summary went: what came since is the next request's.
  std::string_view bytes = tail->bytes;
  bytes = bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), s.fedBytes() - *start)));
  forEachHistoryLine(bytes, *start, [&](std::string_view line, std::uint64_t, std::uint64_t, bool) {
    if (const auto h = lineAsHistory(line); h.point)
      if (const auto i = b.indexOf(h.point->at)) buckets[*i].add(*h.point);
  });
}

std::vector<DailyLogFiles::Day> DailyLogFiles::days() {
  std::lock_guard lock(mutex_);
  std::vector<Day> out;
  const std::vector<File> files = list();
  for (auto f = files.rbegin(); f != files.rend(); ++f) {
    const DayFileSummary* s = refreshed(*f);
    if (!s) continue;
    out.push_back({f->date, summaries_.at(f->date).stamp.size, s->readings()});
  }
  return out;
}

// Takes no lock, as it leaves the summaries alone; list() is oldest first, so the first match is
// the answer.
std::optional<WallSeconds> DailyLogFiles::oldestDayFrom(WallSeconds earliest) {
  const WallSeconds firstDay = floorTo(earliest, kDay);
  for (const File& f : list())
    if (f.dayStart >= firstDay && plainFileStamp(pathOf(f))) return f.dayStart;
  return std::nullopt;
}

}  // namespace inc
