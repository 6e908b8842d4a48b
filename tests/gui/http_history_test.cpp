// The history and the daily files over HTTP, from a server on loopback over a log folder written
// by the test: /api/history as the core answers it (a time's '+' however the query carries it),
// /api/days and the downloads byte for byte (the CSV as `incubator export` writes it), and every
// name that is no day's download refused, a symbolic link out of the folder among them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/daily_files.h"
#include "core/http/history.h"
#include "core/ports.h"
#include "http_client.h"
#include "platform/http_server.h"

namespace {

namespace fs = std::filesystem;
using inc::test::exchange;
using inc::test::RawHttp;
using inc::test::steadyReadings;

std::string fileBytes(const fs::path& p) {
  std::string bytes;
  if (auto read = inc::readFileBytes(p)) bytes = std::move(*read);
  return bytes;
}

class HttpHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    fs::create_directories(logDir);
    const inc::WallSeconds now = inc::wallSecondsOf(inc::SystemClock().now());
    today = now - now % 86400;
    for (int daysBack : {2, 1}) writeDay(daysBack, steadyReadings(inc::wallDateTimeOf(today - daysBack * 86400 + 3600), 500, 30));
  }
  void start() {
    inc::platform::HttpServerOptions o;
    o.listen = {"127.0.0.1", 0};
    server = std::make_unique<inc::platform::HttpServer>(hub, "<!DOCTYPE html>", o, &history);
    ASSERT_TRUE(server->start());
    port = server->address().port;
  }
  void TearDown() override {
    if (server) server->stop();
  }
  std::string dateOf(int daysBack) const { return inc::formatIsoDate(inc::wallDateTimeOf(today - daysBack * 86400)); }
  fs::path dayFile(int daysBack) const { return logDir / (dateOf(daysBack) + ".txt"); }
  void writeDay(int daysBack, const std::vector<inc::test::SampleReading>& readings) {
    inc::test::appendToDailyFile(dayFile(daysBack), inc::test::dailyFileBytes(readings));
  }
  RawHttp& get(const std::string& target) {
    calls.push_back(std::make_unique<RawHttp>(port));
    return exchange(*calls.back(), "GET", target);
  }

  QTemporaryDir dir;
  fs::path logDir = fs::path(dir.path().toStdString()) / "log";
  inc::WallSeconds today = 0;
  inc::DashboardHub hub;
  inc::DashboardHistory history{hub, inc::HistorySources{logDir, [] { return inc::SystemClock().now(); }, {}}};
  std::unique_ptr<inc::platform::HttpServer> server;
  int port = 0;
  std::vector<std::unique_ptr<RawHttp>> calls;
};


// The JSON of a fresh history over the same folder and memory: the core's own answer.
TEST_F(HttpHistoryTest, HistoryIsTheCoresAnswerOverTheSameFilesAndMemory) {
  // Today's readings: filed up to a point, the rest only held.
  const auto run = steadyReadings(inc::wallDateTimeOf(today + 60), 200, 5);
  writeDay(0, {run.begin(), run.begin() + 150});
  for (const auto& r : run) hub.reading(r);
  start();
  const std::string from = inc::formatIsoDate(inc::wallDateTimeOf(today - 3 * 86400)) + "T00:00:00";
  const std::string to = inc::formatIsoDate(inc::wallDateTimeOf(today)) + "T23:59:59";
  inc::DashboardHistory core{hub, inc::HistorySources{logDir, [] { return inc::SystemClock().now(); }, {}}};
  const auto expected = core.historyJson(from, to, "300");
  ASSERT_TRUE(expected) << expected.error();

  RawHttp& http = get("/api/history?from=" + from + "&to=" + to + "&points=300");
  ASSERT_EQ(http.status(), 200) << http.received();
  EXPECT_NE(http.head().find("Content-Type: application/json"), std::string::npos);
  EXPECT_EQ(http.body(), *expected);
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(http.body())).object();
  int readings = 0;
  for (const auto bucket : answer["buckets"].toArray()) readings += bucket.toObject()["n"].toInt();
  EXPECT_EQ(readings, 500 + 500 + 200) << "two days' files, and today's readings once each";
  EXPECT_EQ(answer["bucket_s"].toInt() % 60, 0);

  // A time with its offset: "+" sent as it is (a query's blank) or escaped.
  std::string withOffset;
  inc::appendIsoTime(withOffset, inc::wallDateTimeOf(today - 3 * 86400), inc::localUtcOffsetSeconds);
  withOffset = withOffset.substr(1, withOffset.size() - 2);
  std::string escaped = withOffset;
  if (const auto plus = escaped.find('+'); plus != std::string::npos) escaped.replace(plus, 1, "%2B");
  for (const std::string& sent : {withOffset, escaped}) {
    RawHttp& offset = get("/api/history?from=" + sent + "&to=" + to + "&points=300");
    EXPECT_EQ(offset.body(), *expected) << sent;
  }
}

TEST_F(HttpHistoryTest, RangesAnswerAndBadParametersAre400) {
  start();
  for (const char* range : {"-1h", "-6h", "-24h", "-7d", "all"}) {
    RawHttp& http = get(std::string("/api/history?from=") + range);
    EXPECT_EQ(http.status(), 200) << range;
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(http.body())).object();
    EXPECT_TRUE(answer["buckets"].isArray()) << range;
  }
  RawHttp& all = get("/api/history?from=all&points=5000");
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(all.body())).object()["from"].toString().left(10),
            QString::fromStdString(dateOf(2)))
      << "all begins at the oldest daily file";
  for (const char* bad : {"/api/history?from=yesterday", "/api/history?from=-1h&points=0",
                          "/api/history?from=-1h&to=-6h", "/api/history?points=many"})
    EXPECT_EQ(get(bad).status(), 400) << bad;
}

TEST_F(HttpHistoryTest, DaysAndTheirDownloadsAreTheFiles) {
  start();
  RawHttp& days = get("/api/days");
  ASSERT_EQ(days.status(), 200);
  const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(days.body())).array();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0]["date"].toString().toStdString(), dateOf(1)) << "newest first";
  EXPECT_EQ(list[0]["bytes"].toInteger(), static_cast<qint64>(fs::file_size(dayFile(1))));
  EXPECT_EQ(list[0]["readings"].toInt(), 500);

  RawHttp& txt = get("/days/" + dateOf(1) + ".txt");
  ASSERT_EQ(txt.status(), 200);
  EXPECT_EQ(txt.body(), fileBytes(dayFile(1))) << "Windows-1251 and CR LF, as on disk";
  EXPECT_NE(txt.head().find("Content-Disposition: attachment; filename=\"" + dateOf(1) + ".txt\""), std::string::npos)
      << txt.head();

  QProcess exporter;
  exporter.start(QStringLiteral(INCUBATOR_EXE), {"export", QString::fromStdString(dayFile(1).string())});
  ASSERT_TRUE(exporter.waitForFinished(30000));
  const std::string exported = exporter.readAllStandardOutput().toStdString();
  ASSERT_FALSE(exported.empty());
  RawHttp& csv = get("/days/" + dateOf(1) + ".csv");
  ASSERT_EQ(csv.status(), 200);
  EXPECT_EQ(csv.body(), exported);
  EXPECT_NE(csv.head().find("Content-Disposition: attachment; filename=\"" + dateOf(1) + ".csv\""), std::string::npos);
}

TEST_F(HttpHistoryTest, NothingButADaysFileCanBeNamed) {
  const fs::path outside = fs::path(dir.path().toStdString()) / "incubator.ini";
  inc::test::appendToDailyFile(outside, "[Http]\r\nPasswordFile=/secret\r\n");
  fs::create_symlink(outside, logDir / (dateOf(3) + ".txt"));
  inc::test::appendToDailyFile(logDir / "notes.txt", "not a day");
  start();
  const std::string d = dateOf(1);
  for (const std::string& target : std::vector<std::string>{
           "/days/" + dateOf(3) + ".txt", "/days/" + dateOf(3) + ".csv", "/days/" + dateOf(5) + ".txt",
        "/days/notes.txt", "/days/" + d + ".TXT", "/days/" + d + ".txt.gz", "/days/" + d, "/days/",
        "/days/../incubator.ini", "/days/%2e%2e/incubator.ini", "/days/..%2Fincubator.ini",
        "/days/" + d + ".txt/..", "/days//" + d + ".txt", "/days/./" + d + ".txt", "/log/" + d + ".txt"}) {
    RawHttp& http = get(target);
    EXPECT_EQ(http.status(), 404) << target;
    EXPECT_EQ(http.body().find("PasswordFile"), std::string::npos) << target;
  }
  EXPECT_EQ(get("/api/days").body().find(dateOf(3)), std::string::npos) << "the link is no day";
}

}  // namespace
