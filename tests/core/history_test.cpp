// The dashboard's history over real daily files in a temporary folder: its buckets against the
// files as Open reads them, a one-reading spike, a file that grows between two requests, a
// reading both in the day's file and in memory, the ranges, and the days and their downloads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/http/history.h"
#include "core/log/csv_export.h"
#include "core/log/log_files.h"
#include "core/mqtt/mqtt_payloads.h"
#include "daily_files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using inc::Bucketing;
using inc::DashboardHistory;
using inc::HistoryBucket;
using inc::LocalDateTime;
using inc::WallSeconds;
using inc::test::SampleReading;
using inc::test::steadyReadings;

const LocalDateTime kNow{2026, 12, 15, 14, 0, 0};

// A reading's moment as its line names it, read back through the extractors.
std::optional<WallSeconds> lineMoment(const std::string& line) {
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
  // sscanf returns the number of fields it filled, so a date or time with fewer than three numbers
  // gives no moment. The year is read as two digits: 26 becomes 2026.
  if (std::sscanf(inc::get_date(line).c_str(), "%2d.%2d.%2d", &d, &mo, &y) != 3) return std::nullopt;
  if (std::sscanf(inc::get_time(line).c_str(), "%2d:%2d:%2d", &h, &mi, &s) != 3) return std::nullopt;
  return inc::wallSecondsOf({2000 + y, mo, d, h, mi, s});
}

// Gives each test its own log folder, a hub for readings held in memory and a DashboardHistory
// over both. expected() goes through the same files with the log reader and the extractors instead
// of DashboardHistory, so the two ways can be checked against each other.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(logDir); }

  fs::path dayFile(const std::string& date) const { return logDir / (date + ".txt"); }
  // Appends, so a second call for the same date adds to that day's file instead of replacing it.
  void writeDay(const std::string& date, const std::vector<SampleReading>& readings) {
    inc::test::appendToDailyFile(dayFile(date), inc::test::dailyFileBytes(readings));
  }
  void hold(const std::vector<SampleReading>& readings) {
    for (const auto& r : readings) hub.reading(r);
  }

  // The buckets the files come to as Open reads them (readLogFile, convertLine, the extractors),
  // oldest file first, with `alsoHeld` after them: readings held in memory that no file has.
  std::vector<HistoryBucket> expected(const Bucketing& b, const std::vector<SampleReading>& alsoHeld = {}) const {
    std::vector<HistoryBucket> buckets(b.count);
    std::map<std::string, fs::path> files;
    // The map sorts the names, and names made of year, month and day sort by time. The order
    // matters because a bucket's last value is that of the reading added last, and
    // directory_iterator promises no order.
    for (const auto& e : fs::directory_iterator(logDir)) files[e.path().filename().string()] = e.path();
    const auto add = [&](const std::string& line) {
      const auto c = inc::convertLine(line, inc::NumberFormat('.'));
      const auto at = lineMoment(line);
      if (!inc::carriesValues(line) || !c.values || !at) return;
      if (const auto i = b.indexOf(*at))
        buckets[*i].add({*at, {c.values->t1, c.values->t2, c.values->t3, static_cast<double>(c.values->hm)}});
    };
    for (const auto& [name, path] : files) {
      const auto loaded = inc::readLogFile(path);
      for (const auto& line : loaded->lines) add(line);
    }
    for (const auto& r : alsoHeld) add(r.line);
    return buckets;
  }

  static std::size_t total(const std::vector<HistoryBucket>& buckets) {
    std::size_t n = 0;
    for (const auto& b : buckets) n += b.n;
    return n;
  }

  // A fatal failure here ends only this helper; the calling test goes on. Min, max and last are
  // compared only where n is above zero, as an empty bucket has no values to compare.
  static void expectSameBuckets(const DashboardHistory::Buckets& got, const std::vector<HistoryBucket>& want) {
    ASSERT_EQ(got.buckets.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got.buckets[i].n, want[i].n) << "bucket " << i;
      for (std::size_t v = 0; v < 4 && want[i].n > 0; ++v) {
        EXPECT_EQ(got.buckets[i].values[v].min, want[i].values[v].min) << "bucket " << i << " value " << v;
        EXPECT_EQ(got.buckets[i].values[v].max, want[i].values[v].max) << "bucket " << i << " value " << v;
        EXPECT_EQ(got.buckets[i].values[v].last, want[i].values[v].last) << "bucket " << i << " value " << v;
      }
    }
  }

  // The declaration order matters: logDir is made from dir, and history from hub and logDir, so
  // those must be built first.
  inc::test::TempDir dir;
  fs::path logDir = dir.path() / "log";
  inc::DashboardHub hub;
  LocalDateTime now = kNow;
  std::optional<LocalDateTime> incubationStart;
  // The callbacks read now and incubationStart when they are called, so a test can change either
  // after the fixture is built.
  DashboardHistory history{hub, inc::HistorySources{logDir, [this] { return now; }, [this] { return incubationStart; }}};
};

WallSeconds at(const LocalDateTime& t) { return inc::wallSecondsOf(t); }

TEST(HistoryBucketing, CutsARangeIntoAtMostTheAskedBucketsOfWholeMinutesOnceAMinuteWide) {
  struct Case {
    const char* name;
    WallSeconds from, to;
    std::size_t points;
    WallSeconds width, alignedFrom, alignedTo;
  };
  const WallSeconds t = at({2026, 12, 15, 13, 0, 10});
  // Both ends belong to the range. An hour is 3601 seconds, and 3601 / 1000 rounds up to 4 s. For
  // 60 buckets the widened range runs from 13:00:00 to 14:00:59, which is 61 minutes, one too many
  // for a minute each, so the width becomes 120 s. The week covers 10081 minutes; over 1000
  // buckets that rounds up to 11 minutes, 660 s.
  const Case cases[] = {
      {"hour in 1000: seconds", t, t + 3600, 1000, 4, t, t + 3600},
      {"hour in 60: whole minutes, the range widened to them", t, t + 3599, 60, 120, t - 10, t + 3600 - 10 + 59},
      {"week in 1000: whole minutes", t, t + 7 * 86400, 1000, 660, t - 10, t + 7 * 86400 - 10 + 59},
      {"a single moment", t, t, 1000, 1, t, t},
  };
  for (const Case& c : cases) {
    const Bucketing b = Bucketing::over(c.from, c.to, c.points);
    EXPECT_EQ(b.width, c.width) << c.name;
    EXPECT_EQ(b.from, c.alignedFrom) << c.name;
    EXPECT_EQ(b.to, c.alignedTo) << c.name;
    EXPECT_LE(b.count, c.points) << c.name;
    EXPECT_GE(b.from + static_cast<WallSeconds>(b.count) * b.width, b.to + 1) << c.name << ": the range is covered";
  }
}

TEST(HistoryLines, TakeAReadingAsExportDoesAndItsPointOnlyWithAWholeTime) {
  const SampleReading r{{.t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12}, {2026, 12, 15, 14, 3, 7}};
  // The time takes eight characters: time + 10 keeps it whole with two more behind it, while time
  // + 7 leaves 14:03:0, which must not pass for second 0.
  const std::size_t time = r.line.find("14:03:07");
  struct Case {
    const char* name;
    std::string line;
    bool point;
  };
  const Case cases[] = {
      {"a written line", r.line, true},
      {"in Windows-1251, status words and all", inc::utf8ToCp1251(r.line + "_Проветривание"), true},
      {"cut in its status words", r.line.substr(0, time + 10), true},
      {"cut inside its time", r.line.substr(0, time + 7), false},
      {"cut before its date", r.line.substr(0, r.line.find("15.12")), false},
      {"cut inside a value", r.line.substr(0, 12), false},
      {"a comment", ";" + r.line, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const auto h = inc::lineAsHistory(c.line);
    std::string row;
    // The row stays empty for a line that export does not take, which makes export the measure for
    // h.reading. The point is judged separately, since it also needs the moment.
    inc::appendReadingCsvRow(row, 0, c.line);
    EXPECT_EQ(h.reading, !row.empty()) << c.name << ": a reading exactly when export gives it a row";
    EXPECT_EQ(h.point.has_value(), c.point) << c.name;
  }
  const auto h = inc::lineAsHistory(r.line);
  EXPECT_EQ(h.point->at, at({2026, 12, 15, 14, 3, 7}));
  EXPECT_EQ(h.point->values, (std::array<double, 4>{37.5, 37.4, 25.1, 55}));
}

TEST_F(HistoryTest, BucketsAreTheFilesAsOpenReadsThemForWideAndNarrowRanges) {
  // Three days, the middle one opening with the readings of the evening before that waited for
  // the save after midnight.
  writeDay("2026-12-13", steadyReadings({2026, 12, 13, 0, 0, 5}, 2300, 37));
  // The first file ends at 23:37:48 and this one starts at 23:58:00 of the same day, so its first
  // four readings, 37 s apart, belong to the day before its name. A range from 23:50 finds that
  // evening's end only in the next day's file.
  writeDay("2026-12-14", steadyReadings({2026, 12, 13, 23, 58, 0}, 2300, 37));
  writeDay("2026-12-15", steadyReadings({2026, 12, 15, 0, 0, 3}, 1360, 37));
  struct Case {
    const char* name;
    WallSeconds from, to;
    std::size_t points;
  };
  const WallSeconds t = at(kNow);
  const Case cases[] = {
      {"three days in 1000", t - 3 * 86400, t, 1000},
      {"three days in 7", t - 3 * 86400, t, 7},
      {"six hours in 1000 (seconds)", t - 6 * 3600, t, 1000},
      {"across midnight in 50", at({2026, 12, 13, 23, 0, 0}), at({2026, 12, 14, 1, 0, 0}), 50},
      {"across midnight by seconds", at({2026, 12, 13, 23, 50, 0}), at({2026, 12, 14, 0, 10, 0}), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = history.collect(c.from, c.to, c.points);
    const auto want = expected(got.bucketing);
    // Built on the bucketing that came back, so only the contents are judged here. The check on
    // the total keeps two empty results from passing as equal.
    EXPECT_GT(total(want), 0u);
    expectSameBuckets(got, want);
    // A second request, from the summaries kept, comes to the same.
    expectSameBuckets(history.collect(c.from, c.to, c.points), want);
  }
}

TEST_F(HistoryTest, AOneReadingSpikeShowsInItsBucketsMaxAndMin) {
  auto readings = steadyReadings({2026, 12, 15, 0, 0, 0}, 1000, 30);
  readings[500] = SampleReading({.t1 = 45.0, .t2 = 37.4, .t3 = 25.1, .hm = 99}, readings[500].at);
  readings[700] = SampleReading({.t1 = 12.5, .t2 = 37.4, .t3 = 25.1, .hm = 3}, readings[700].at);
  writeDay("2026-12-15", readings);
  // Seven days in 1000 buckets gives buckets of 11 minutes, so the spike is one of 22 readings
  // taken 30 s apart.
  const auto got = history.collect(at(kNow) - 7 * 86400, at(kNow), 1000);
  const auto spike = got.bucketing.indexOf(at(readings[500].at));
  const auto dip = got.bucketing.indexOf(at(readings[700].at));
  ASSERT_TRUE(spike && dip);
  EXPECT_GT(got.buckets[*spike].n, 1u) << "the spike shares its bucket with others";
  EXPECT_EQ(got.buckets[*spike].values[0].max, 45.0);
  EXPECT_EQ(got.buckets[*spike].values[3].max, 99);
  EXPECT_EQ(got.buckets[*dip].values[0].min, 12.5);
  EXPECT_EQ(got.buckets[*dip].values[3].min, 3);
  expectSameBuckets(got, expected(got.bucketing));
}

TEST_F(HistoryTest, ADayFileAppendedBetweenRequestsIsReadOnFromWhereItGrew) {
  const auto first = steadyReadings({2026, 12, 15, 13, 0, 0}, 60, 30);
  writeDay("2026-12-15", first);
  // Both widths are asked for before the file grows, so the later requests of either kind meet a
  // file that has been read once already.
  for (const std::size_t points : {1000u, 10u}) {  // by seconds, and by minutes
    EXPECT_EQ(total(history.collect(at(kNow) - 3600, at(kNow), points).buckets), 60u);
  }
  // More readings, the last of them caught half written (its time not yet all there).
  const auto more = steadyReadings({2026, 12, 15, 13, 30, 10}, 20, 30);
  const std::string bytes = inc::test::dailyFileBytes(more);
  // Keeps the last line only up to 13:39, so 19 of the 20 new readings are whole: 60 + 19 = 79.
  // When the rest arrives, the line has to be read from its beginning; skipped for good it would
  // leave 79, and counted twice it would make 81.
  const std::size_t cut = bytes.rfind("13:39:40") + 5;
  inc::test::appendToDailyFile(dayFile("2026-12-15"), bytes.substr(0, cut));
  for (const std::size_t points : {1000u, 10u}) {
    SCOPED_TRACE(points);
    const auto got = history.collect(at(kNow) - 3600, at(kNow), points);
    EXPECT_EQ(total(got.buckets), 79u) << "the half-written line is not taken yet";
  }
  inc::test::appendToDailyFile(dayFile("2026-12-15"), bytes.substr(cut));
  for (const std::size_t points : {1000u, 10u}) {
    SCOPED_TRACE(points);
    const auto got = history.collect(at(kNow) - 3600, at(kNow), points);
    EXPECT_EQ(total(got.buckets), 80u);
    expectSameBuckets(got, expected(got.bucketing));
  }
}

TEST_F(HistoryTest, AReadingInTheDayFileAndInMemoryCountsOnce) {
  // This run's readings: every 20 s from 13:40, with two in the second 13:50:00. The periodic
  // save has filed them up to 13:50:00, the first of that second's two included.
  std::vector<SampleReading> run = steadyReadings({2026, 12, 15, 13, 40, 0}, 60, 20);
  // Thirty steps of 20 s from 13:40:00 make 13:50:00, so this reading shares its second with
  // run[30] but has other values. The moment alone cannot tell filed from unfiled: dropping all
  // held readings up to the last filed second would lose this one, and keeping that whole second
  // would count run[30] twice.
  run.insert(run.begin() + 31, SampleReading({.t1 = 41.5, .t2 = 37.4, .t3 = 25.1, .hm = 60}, {2026, 12, 15, 13, 50, 0}));
  ASSERT_EQ(run[30].at, run[31].at);
  std::vector<SampleReading> filed = steadyReadings({2026, 12, 15, 12, 0, 0}, 90, 60);  // an earlier run
  filed.insert(filed.end(), run.begin(), run.begin() + 31);
  writeDay("2026-12-15", filed);
  hold(run);
  const std::vector<SampleReading> unfiled(run.begin() + 31, run.end());
  for (const std::size_t points : {1000u, 10u}) {
    SCOPED_TRACE(points);
    const auto got = history.collect(at(kNow) - 3 * 3600, at(kNow), points);
    // 90 readings of the earlier run, 31 filed ones of this run and 30 held only in memory: 151.
    EXPECT_EQ(total(got.buckets), filed.size() + unfiled.size());
    expectSameBuckets(got, expected(got.bucketing, unfiled));
  }
}

TEST_F(HistoryTest, WithoutDailyFilesTheHeldReadingsAreTheHistory) {
  DashboardHistory memoryOnly{hub, inc::HistorySources{std::nullopt, [this] { return now; }, {}}};
  const auto run = steadyReadings({2026, 12, 15, 13, 40, 0}, 60, 20);
  hold(run);
  const auto got = memoryOnly.collect(at(kNow) - 3600, at(kNow), 1000);
  expectSameBuckets(got, [&] {
    std::vector<HistoryBucket> want(got.bucketing.count);
    // The readings run from 13:40:00 to 13:59:40, inside the hour asked for, so indexOf has a
    // bucket for each and can be dereferenced.
    for (const auto& r : run) want[*got.bucketing.indexOf(at(r.at))].add(*inc::lineAsHistory(r.line).point);
    return want;
  }());
}

// The "from" of an answer.
std::string answeredFrom(const std::string& json) {
  // 8 is the length of the searched text, so the value runs from there to the next quote.
  const auto at = json.find("\"from\":\"");
  return at == std::string::npos ? "" : json.substr(at + 8, json.find('"', at + 8) - at - 8);
}

std::string isoOf(const LocalDateTime& t) {
  std::string s;
  inc::appendIsoTime(s, t, inc::localUtcOffsetSeconds);
  return s.substr(1, s.size() - 2);
}

TEST_F(HistoryTest, RangesBeginWhereTheyAreAskedFromTheBoxsClock) {
  writeDay("2026-11-01", steadyReadings({2026, 11, 1, 10, 0, 0}, 5, 60));  // 44 days back: past `all`
  writeDay("2026-11-20", steadyReadings({2026, 11, 20, 10, 0, 0}, 5, 60));
  struct Case {
    const char* from;
    LocalDateTime expectedFrom;
  };
  // The expected starts lie on whole minutes, so widening a range to whole minutes does not shift
  // them. `all` starts at midnight of the oldest day it takes in, not at that day's first reading
  // at 10:00.
  const Case cases[] = {
      {"-1h", {2026, 12, 15, 13, 0, 0}},
      {"-6h", {2026, 12, 15, 8, 0, 0}},
      {"-24h", {2026, 12, 14, 14, 0, 0}},
      {"-7d", {2026, 12, 8, 14, 0, 0}},
      {"all", {2026, 11, 20, 0, 0, 0}},
      {"2026-12-15T10:00:00", {2026, 12, 15, 10, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto json = history.historyJson(c.from, std::nullopt, std::nullopt);
    ASSERT_TRUE(json) << c.from << ": " << json.error();
    EXPECT_EQ(answeredFrom(*json), isoOf(c.expectedFrom)) << c.from;
  }
  // A time with its offset names the same instant, whatever the offset.
  const auto withOffset = history.historyJson(isoOf({2026, 12, 15, 10, 0, 0}), std::nullopt, "5000");
  ASSERT_TRUE(withOffset);
  EXPECT_EQ(answeredFrom(*withOffset), isoOf({2026, 12, 15, 10, 0, 0}));

  // Set after the earlier requests, so the next one has to ask the callback anew. The daily file
  // from five days before this start no longer decides where `all` begins.
  incubationStart = LocalDateTime{2026, 11, 25, 9, 0, 0};
  EXPECT_EQ(answeredFrom(*history.historyJson("all", std::nullopt, std::nullopt)), isoOf(*incubationStart))
      << "the incubation's start is where `all` begins";
}

TEST_F(HistoryTest, RefusesParametersItCannotTake) {
  struct Case {
    std::optional<std::string_view> from, to, points;
  };
  // Refused are unknown words and units, a date without a time, a day the calendar lacks, `all` as
  // an end, an end before the start, and a point count that is not a positive number.
  const Case cases[] = {
      {"yesterday", {}, {}},      {"-7w", {}, {}},           {"2026-12-15", {}, {}},
      {"2026-02-30T10:00", {}, {}}, {"-1h", "all", {}},     {"-1h", "-6h", {}},
      {"-1h", {}, "0"},           {"-1h", {}, "many"},      {"-1h", {}, "-5"},
  };
  for (const Case& c : cases) {
    const auto json = history.historyJson(c.from, c.to, c.points);
    EXPECT_FALSE(json) << c.from.value_or("") << " " << c.to.value_or("") << " " << c.points.value_or("");
  }
  // Too many points are cut down, not refused: 10081 minutes over 5000 buckets is just above 2, so
  // the width rounds up to 3 minutes, 180 s.
  const auto many = history.historyJson("-7d", std::nullopt, "100000");
  ASSERT_TRUE(many);
  EXPECT_NE(many->find("\"bucket_s\":180,"), std::string::npos) << "at most 5000 buckets: " << many->substr(0, 120);
}

TEST_F(HistoryTest, DaysAreListedNewestFirstAndDownloadedAsOnDiskOrAsExportWritesThem) {
  writeDay("2026-12-13", steadyReadings({2026, 12, 13, 10, 0, 0}, 40, 60));
  writeDay("2026-12-15", steadyReadings({2026, 12, 15, 10, 0, 0}, 25, 60));
  // These lines add to the file's size but not to its readings, which stay at 25.
  inc::test::appendToDailyFile(dayFile("2026-12-15"), "\r\n; a comment\r\n\r\nnot a reading");
  inc::test::writeBytes(logDir / "notes.txt", "not a day");
  EXPECT_EQ(history.daysJson(), "[{\"date\":\"2026-12-15\",\"bytes\":" + std::to_string(fs::file_size(dayFile("2026-12-15"))) +
                                    ",\"readings\":25},{\"date\":\"2026-12-13\",\"bytes\":" +
                                    std::to_string(fs::file_size(dayFile("2026-12-13"))) + ",\"readings\":40}]");

  const auto txt = history.dayDownload("2026-12-15.txt");
  ASSERT_TRUE(txt);
  EXPECT_EQ(txt->body, inc::test::readBytes(dayFile("2026-12-15")));
  EXPECT_EQ(txt->fileName, "2026-12-15.txt");
  const auto csv = history.dayDownload("2026-12-15.csv");
  ASSERT_TRUE(csv);
  std::string exported;
  inc::appendReadingsCsv(exported, inc::readLogFile(dayFile("2026-12-15"))->lines);
  EXPECT_EQ(csv->body, exported);
  EXPECT_EQ(csv->contentType, "text/csv; charset=utf-8");

  // The name with `..` would lead to an existing day's file and is refused all the same: a
  // download needs the exact form of a day's name, with a real date and the suffix in small
  // letters, and a file for that day.
  for (const char* name : {"2026-12-14.txt", "2026-12-15.TXT", "2026-12-15.txt.bak", "notes.txt", "../log/2026-12-15.txt",
                           "2026-02-30.txt", "2026-12-15", ""})
    EXPECT_FALSE(history.dayDownload(name)) << name;
}

TEST_F(HistoryTest, ASymbolicLinkInTheLogFolderLeadsNowhere) {
  const fs::path outside = dir.path() / "secret.txt";
  // The target holds proper readings inside the range asked for below, and the link bears a day's
  // name, so the empty answers come from the link being passed over and not from a lack of data.
  inc::test::writeBytes(outside, inc::test::dailyFileBytes(steadyReadings({2026, 12, 14, 10, 0, 0}, 5, 60)));
  std::error_code linked;
  fs::create_symlink(outside, dayFile("2026-12-14"), linked);
  // Windows without developer mode (wine here) makes no symbolic links: nothing to refuse then.
  if (linked) GTEST_SKIP() << "no symbolic links on this system: " << linked.message();
  EXPECT_FALSE(history.dayDownload("2026-12-14.txt"));
  EXPECT_FALSE(history.dayDownload("2026-12-14.csv"));
  EXPECT_EQ(history.daysJson(), "[]");
  EXPECT_EQ(total(history.collect(at(kNow) - 2 * 86400, at(kNow), 100).buckets), 0u);
}

}  // namespace
