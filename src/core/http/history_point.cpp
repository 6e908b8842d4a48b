/*
 * Converts between calendar times and wall-clock seconds, reads a log line into a history point,
 * and gathers points into buckets. Lines and held readings thus end up as the same HistoryPoint,
 * which a bucket takes in through add. Buckets built apart are joined with merge. Both depend on
 * time order, because the latest value simply replaces `last`.
 */
#include "core/http/history_point.h"

#include <algorithm>
#include <chrono>

#include "core/log/log_files.h"

namespace inc {
namespace {

// Exactly two digits at `p`; -1 otherwise.
int twoDigits(std::string_view s, std::size_t p) {
  // No bounds check here: the caller makes sure that p + 1 lies within the text.
  const auto digit = [&](std::size_t i) { return s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1; };
  const int a = digit(p), b = digit(p + 1);
  return a < 0 || b < 0 ? -1 : a * 10 + b;
}

// "dd.mm.yy" and "hh:mm:ss" as the line writes them; the time may be followed by its status words.
std::optional<LocalDateTime> lineDateTime(std::string_view date, std::string_view timeAndStatus) {
  if (date.size() != 8 || date[2] != '.' || date[5] != '.') return std::nullopt;
  if (timeAndStatus.size() < 8 || timeAndStatus[2] != ':' || timeAndStatus[5] != ':') return std::nullopt;
  if (timeAndStatus.size() > 8 && timeAndStatus[8] != '_') return std::nullopt;
  const LocalDateTime t{2000 + twoDigits(date, 6), twoDigits(date, 3),           twoDigits(date, 0),
                        twoDigits(timeAndStatus, 0), twoDigits(timeAndStatus, 3), twoDigits(timeAndStatus, 6)};
  // A field that isn't two digits came back as -1 and fails here; for the year that makes 1999,
  // hence the lower bound of 2000.
  if (t.year < 2000 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  return t;
}

}  // namespace

WallSeconds wallSecondsOf(const LocalDateTime& t) {
  using namespace std::chrono;
  const sys_days day =
      year{t.year} / month{static_cast<unsigned>(t.month)} / std::chrono::day{static_cast<unsigned>(t.day)};
  return duration_cast<seconds>(day.time_since_epoch()).count() + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime wallDateTimeOf(WallSeconds s) {
  using namespace std::chrono;
  // floor, not truncation, so moments before 1970 land on the right day: -1 is 23:59:59 on
  // 1969-12-31, with inDay = 86399.
  const auto days = sys_days{floor<std::chrono::days>(seconds{s})};
  const year_month_day ymd{days};
  const auto inDay = s - duration_cast<seconds>(days.time_since_epoch()).count();
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(inDay / 3600),
          static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60)};
}

LineAsHistory lineAsHistory(std::string_view line) {
  LineAsHistory h;
  if (!carriesValues(line)) return h;
  static const NumberFormat kEitherMark('.');
  const LineConversion c = convertLine(line, kEitherMark);
  if (!c.values) return h;
  // Set before the date is looked at: a line whose values convert but whose date doesn't still
  // counts as a reading, only without a point.
  h.reading = true;
  const auto at = lineDateTime(blankField(line, 5), blankField(line, 6));
  if (!at) return h;
  const LineValues& v = *c.values;
  h.point = HistoryPoint{wallSecondsOf(*at), {v.t1, v.t2, v.t3, static_cast<double>(v.hm)}};
  return h;
}

void HistoryBucket::add(const HistoryPoint& p) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    ValueSpread& s = values[i];
    const double v = p.values[i];
    // The first reading sets all three, or the initial zeros would pass for a minimum or maximum.
    // n goes up only after the loop, so that all the values see the same count.
    if (n == 0) {
      s = {v, v, v};
      continue;
    }
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
    s.last = v;
  }
  ++n;
}

void HistoryBucket::merge(const HistoryBucket& later) {
  // An empty bucket carries zeros that would spoil the minimum and the last value.
  if (later.n == 0) return;
  if (n == 0) {
    *this = later;
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i].min = std::min(values[i].min, later.values[i].min);
    values[i].max = std::max(values[i].max, later.values[i].max);
    values[i].last = later.values[i].last;
  }
  n += later.n;
}

}  // namespace inc
