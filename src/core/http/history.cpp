/*
 * Answers history requests: the parameter texts become a range and a bucket count, readings from
 * the daily files and from the hub's memory fill the buckets, and json writes them out. momentOf
 * and pointsAsked turn down what they can't read before collect runs. collect takes the files
 * first, because the stretch they covered tells addHeld which held readings to leave out. Ranges
 * and buckets are in wall-clock seconds, and json hands over the UTC offset only when it writes a
 * time. The day list and the downloads use the files alone.
 */
#include "core/http/history.h"

#include <charconv>

#include "core/log/csv_export.h"
#include "core/log/log_reader.h"
#include "core/ports.h"
#include "core/system.h"
#include "core/text/json.h"

namespace inc {
namespace {

constexpr WallSeconds kHour = 3600, kDay = 86400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, all of `text`.
std::optional<long long> wholeNumber(std::string_view text) {
  long long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars would take a leading minus, hence the digit test on the first character. Trailing
  // characters and numbers too big for long long are refused as well.
  if (text.empty() || !isDigit(text.front()) || r.ec != std::errc() || r.ptr != text.data() + text.size())
    return std::nullopt;
  return v;
}

// "-7d", "-24h": that long before `now`.
std::optional<WallSeconds> relativeMoment(std::string_view text, WallSeconds now) {
  if (text.size() < 3 || text.front() != '-') return std::nullopt;
  const char unit = text.back();
  const auto n = wholeNumber(text.substr(1, text.size() - 2));
  // The cap of 36600 applies to the count in either unit and keeps the multiplication below far
  // from overflow. "-7d" gives now - 7 * 86400, that is 604800 seconds back.
  if (!n || *n > 100 * 366 || (unit != 'h' && unit != 'd')) return std::nullopt;
  return now - *n * (unit == 'd' ? kDay : kHour);
}

// "+03:00", "-0530", "Z", or nothing (the box's own time). A '+' the query decoded to a blank is
// still a '+'.
struct OffsetText {
  bool valid = false;
  bool given = false;
  int secondsEast = 0;
};
// `valid` false means the text can't be read; valid without `given` means that no offset was
// written, which isoMoment must tell apart from a written "Z".
OffsetText utcOffsetText(std::string_view text) {
  if (text.empty()) return {true, false, 0};
  if (text == "Z" || text == "z") return {true, true, 0};
  const char sign = text.front();
  if (sign != '+' && sign != '-' && sign != ' ') return {};
  text.remove_prefix(1);
  std::string digits;
  for (char c : text)
    if (c != ':') digits += c;
  // Two digits are hours alone, four are hours and minutes: "+03:00" leaves "0300", read as 300,
  // so h = 3 and m = 0, giving 10800 seconds. "-0530" gives -19800.
  const auto hhmm = digits.size() == 4 || digits.size() == 2 ? wholeNumber(digits) : std::nullopt;
  if (!hhmm) return {};
  const long long h = digits.size() == 4 ? *hhmm / 100 : *hhmm, m = digits.size() == 4 ? *hhmm % 100 : 0;
  if (h > 18 || m > 59) return {};
  const int seconds = static_cast<int>(h * 3600 + m * 60);
  return {true, true, sign == '-' ? -seconds : seconds};
}

// "yyyy-mm-ddThh:mm[:ss[.fff]][offset]" as a moment of the box's wall clock.
std::optional<WallSeconds> isoMoment(std::string_view text) {
  // Reads `n` digits from position `at`. A character that is no digit gives -1, which the range
  // checks further down refuse.
  const auto number = [&](std::size_t at, std::size_t n) -> int {
    if (text.size() < at + n) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (!isDigit(text[i])) return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  if (text.size() < 16 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
      text[13] != ':')
    return std::nullopt;
  const auto day = dayStartOfDate(text.substr(0, 10));
  const int hour = number(11, 2), minute = number(14, 2);
  std::size_t at = 16;
  int second = 0;
  if (text.size() > at && text[at] == ':') {
    second = number(at + 1, 2);
    at += 3;
    // A fraction is skipped, not rounded: 14:03:07.9 counts as 14:03:07.
    if (text.size() > at && text[at] == '.') {
      ++at;
      while (at < text.size() && isDigit(text[at])) ++at;
    }
  }
  const auto offset = utcOffsetText(text.substr(at));
  if (!day || !offset.valid || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  // Still the clock of whatever zone the text names. With +03:00, 14:03:07 less 10800 seconds is
  // 11:03:07 UTC, and a box one hour east of UTC then gets 12:03:07.
  const WallSeconds asWritten = *day + hour * 3600 + minute * 60 + second;
  if (!offset.given) return asWritten;
  // The same instant on this box's clock.
  const std::tm local = localCalendar(static_cast<std::time_t>(asWritten - offset.secondsEast));
  return wallSecondsOf({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec});
}

// Absent means the default, 0 or anything but digits is refused, and a number above the maximum is
// lowered to it: 20000 gives 5000 buckets.
std::optional<std::size_t> pointsAsked(std::optional<std::string_view> text) {
  if (!text) return kDefaultHistoryPoints;
  const auto n = wholeNumber(*text);
  if (!n && text->size() > 18 && text->find_first_not_of("0123456789") == std::string_view::npos)
    return kMaxHistoryPoints;  // a number too long to hold: as many as there may be
  if (!n || *n < 1) return std::nullopt;
  return static_cast<std::size_t>(std::min<long long>(*n, kMaxHistoryPoints));
}

void appendSpread(std::string& out, const ValueSpread& s) {
  static const NumberFormat kPoint('.');
  out += '[';
  kPoint.appendShortest(out, s.min);
  out += ',';
  kPoint.appendShortest(out, s.max);
  out += ',';
  kPoint.appendShortest(out, s.last);
  out += ']';
}

}  // namespace

DashboardHistory::DashboardHistory(const DashboardHub& hub, HistorySources sources, UtcOffsetFn utcOffset)
    : hub_(hub), sources_(std::move(sources)), utcOffset_(utcOffset) {
  if (!sources_.now) sources_.now = [] { return SystemClock().now(); };
  if (sources_.logDir) files_ = std::make_unique<DailyLogFiles>(*sources_.logDir);
}

// Tries the incubation start, then the oldest daily file in reach, then the oldest held reading in
// reach. With none of these the range is the last day, so that a fresh installation still gets a
// valid one.
WallSeconds DashboardHistory::allFrom(WallSeconds now) {
  if (sources_.incubationStart)
    if (const auto start = sources_.incubationStart()) return wallSecondsOf(*start);
  if (files_)
    if (const auto oldest = files_->oldestDayFrom(now - kAllRangeDays * kDay)) return *oldest;
  const auto held = hub_.heldPoints(now - kAllRangeDays * kDay, now);
  return held.empty() ? now - kDay : held.front().at;
}

std::optional<WallSeconds> DashboardHistory::momentOf(std::string_view text, WallSeconds now, bool isFrom) {
  // `all` has a meaning only as a beginning; given as `to` it falls through to isoMoment and is
  // refused there.
  if (isFrom && text == "all") return allFrom(now);
  if (text == "now") return now;
  if (const auto relative = relativeMoment(text, now)) return relative;
  return isoMoment(text);
}

Result<std::string> DashboardHistory::historyJson(std::optional<std::string_view> fromText,
                                                  std::optional<std::string_view> toText,
                                                  std::optional<std::string_view> pointsText) {
  // Read once, so that both ends of the range are reckoned from the same moment: from=-24h with no
  // `to` spans exactly 86400 seconds.
  const WallSeconds now = wallSecondsOf(sources_.now());
  const auto from = momentOf(fromText.value_or("-24h"), now, true);
  if (!from) return Failure{"from: время ISO 8601 (2026-12-15T14:03:07+03:00), -1h, -6h, -24h, -7d или all\n"};
  const auto to = toText ? momentOf(*toText, now, false) : std::optional<WallSeconds>(now);
  if (!to) return Failure{"to: время ISO 8601 (2026-12-15T14:03:07+03:00) или -1h, -6h, -24h, -7d\n"};
  if (*to < *from) return Failure{"to раньше, чем from\n"};
  const auto points = pointsAsked(pointsText);
  if (!points) return Failure{"points: целое число от 1 до 5000\n"};
  return json(collect(*from, *to, *points));
}

DashboardHistory::Buckets DashboardHistory::collect(WallSeconds from, WallSeconds to, std::size_t points) {
  Buckets out{Bucketing::over(from, to, points), {}};
  // One bucket per step of the bucketing, empty ones included, because both sources address them
  // by index.
  out.buckets.resize(out.bucketing.count);
  const DailyLogFiles::Coverage covered = files_ ? files_->collect(out.bucketing, out.buckets) : DailyLogFiles::Coverage{};
  addHeld(out.bucketing, covered, out.buckets);
  return out;
}

void DashboardHistory::addHeld(const Bucketing& b, const DailyLogFiles::Coverage& covered,
                               std::vector<HistoryBucket>& buckets) const {
  // The readings up to the files' last one are in the files already; of those at its very second,
  // the first few are (a second may hold more than one reading).
  const WallSeconds since = covered.lastAt ? std::max(b.from, *covered.lastAt) : b.from;
  // If the files end with two readings at 14:03:07 and the hub holds three of that second, the
  // first two are skipped and the third is added. Comparing times alone would either lose it or
  // count two of them twice.
  std::size_t inFileAtLast = covered.lastAt ? covered.lastSecondCount : 0;
  for (const HistoryPoint& p : hub_.heldPoints(since, b.to)) {
    if (covered.lastAt && p.at < *covered.lastAt) continue;
    if (covered.lastAt && p.at == *covered.lastAt && inFileAtLast > 0) {
      --inFileAtLast;
      continue;
    }
    if (const auto i = b.indexOf(p.at)) buckets[*i].add(p);
  }
}

std::string DashboardHistory::json(const Buckets& b) const {
  std::string out = "{\"from\":";
  appendIsoTime(out, wallDateTimeOf(b.bucketing.from), utcOffset_);
  out += ",\"to\":";
  appendIsoTime(out, wallDateTimeOf(b.bucketing.to), utcOffset_);
  out += ",\"bucket_s\":";
  out += std::to_string(b.bucketing.width);
  out += ",\"buckets\":[";
  bool first = true;
  // In the order of HistoryPoint::values; the loop below indexes this array by value number, so
  // the two must change together.
  static constexpr const char* kNames[] = {"t1", "t2", "t3", "hm"};
  for (std::size_t i = 0; i < b.buckets.size(); ++i) {
    const HistoryBucket& bucket = b.buckets[i];
    if (bucket.n == 0) continue;  // no reading: the page draws a gap
    if (!first) out += ',';
    first = false;
    out += "{\"time\":";
    appendIsoTime(out, wallDateTimeOf(b.bucketing.startOf(i)), utcOffset_);
    out += ",\"n\":";
    out += std::to_string(bucket.n);
    for (std::size_t v = 0; v < bucket.values.size(); ++v) {
      out += ",\"";
      out += kNames[v];
      out += "\":";
      appendSpread(out, bucket.values[v]);
    }
    out += '}';
  }
  out += "]}";
  return out;
}

std::string DashboardHistory::daysJson() {
  std::string out = "[";
  // Without a log folder the answer is an empty array, not an error.
  if (files_) {
    for (const auto& day : files_->days()) {
      if (out.size() > 1) out += ',';
      out += "{\"date\":\"" + day.date + "\",\"bytes\":" + std::to_string(day.bytes) +
             ",\"readings\":" + std::to_string(day.readings) + '}';
    }
  }
  out += ']';
  return out;
}

std::optional<DayDownload> DashboardHistory::dayDownload(std::string_view name) {
  // 14 characters are ten of date and four of extension. The date has to pass here before it
  // becomes part of a path.
  if (!files_ || name.size() != 14 || !dayStartOfDate(name.substr(0, 10))) return std::nullopt;
  const std::string_view kind = name.substr(10);
  if (kind != ".txt" && kind != ".csv") return std::nullopt;
  const std::string date(name.substr(0, 10));
  // Both kinds come from the same .txt on disk; the CSV is made anew for each request.
  auto file = readPlainFileFrom(files_->directory() / (date + ".txt"), 0);
  if (!file) return std::nullopt;
  if (kind == ".txt")
    return DayDownload{std::move(file->bytes), "text/plain; charset=windows-1251", date + ".txt"};
  // The lines decoded as Open decodes them, the rows as `incubator export` writes them.
  LogEncodingCheck encoding;
  // The check sees the whole file before the splitter is built, since the splitter is given its
  // verdict at construction.
  encoding.feed(file->bytes);
  std::string csv;
  appendCsvHeader(csv);
  std::size_t index = 0;
  LogLineSplitter lines(encoding.utf8(), [&](std::string_view line) {
    appendReadingCsvRow(csv, index++, line);
    return true;
  });
  lines.feed(file->bytes);
  // An overlong line stops the splitter, and the download is then refused as a whole rather than
  // sent with its later rows cut off.
  if (!lines.stoppedAtLongLine()) lines.finish();
  if (lines.stoppedAtLongLine()) return std::nullopt;
  return DayDownload{std::move(csv), "text/csv; charset=utf-8", date + ".csv"};
}

}  // namespace inc
