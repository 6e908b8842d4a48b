// The dashboard page in a real browser: headless Chromium, driven over its DevTools protocol on
// a pipe (no extra library), loads the page from the server on loopback and is watched for the
// shown values. A new reading must show within 2 s, without a reload; an alarm must show in the
// title; the week's range draws the curves of the daily files. Skipped where Chromium is not installed (scripts/install-deps.sh installs it).
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "../core/daily_files.h"
#include "../core/sample_reading.h"
#include "core/http/dashboard_hub.h"
#include "core/http/history.h"
#include "core/ports.h"
#include "platform/http_dashboard.h"
#include "platform/http_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Headless Chromium with --remote-debugging-pipe: commands go in on its fd 3, answers come out
// on its fd 4, each a JSON text ended by a NUL byte.
class Browser {
 public:
  static QString executable() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
      const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
      if (!found.isEmpty()) return found;
    }
    return {};
  }

  bool start(const QString& exe, const QString& profile) {
    if (::pipe(toBrowser_) != 0 || ::pipe(fromBrowser_) != 0) return false;
    const int in = toBrowser_[0], out = fromBrowser_[1];
    process_.setChildProcessModifier([in, out] {
      ::dup2(in, 3);
      ::dup2(out, 4);
    });
    process_.setStandardErrorFile(QProcess::nullDevice());  // its complaints about D-Bus
    process_.start(
        exe, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--remote-debugging-pipe",
              "--user-data-dir=" + profile, "--window-size=390,844", "about:blank"});
    ::close(toBrowser_[0]);
    ::close(fromBrowser_[1]);
    toBrowser_[0] = fromBrowser_[1] = -1;
    return process_.waitForStarted(10000);
  }
  ~Browser() {
    for (int fd : {toBrowser_[0], toBrowser_[1], fromBrowser_[0], fromBrowser_[1]})
      if (fd >= 0) ::close(fd);
    process_.kill();
    process_.waitForFinished(5000);
  }

  // Sends a command and waits for its answer's "result" (nothing on an error or after `ms`).
  std::optional<QJsonObject> call(const QString& method, const QJsonObject& params, int ms = 10000) {
    QJsonObject message{{"id", ++lastId_}, {"method", method}, {"params", params}};
    if (!session_.isEmpty()) message["sessionId"] = session_;
    const QByteArray text = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
    if (::write(toBrowser_[1], text.constData(), static_cast<size_t>(text.size())) != text.size())
      return std::nullopt;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      const auto nul = buffer_.indexOf('\0');
      if (nul < 0) {
        if (!readMore(end)) return std::nullopt;
        continue;
      }
      const QJsonObject answer = QJsonDocument::fromJson(buffer_.left(nul)).object();
      buffer_.remove(0, nul + 1);
      if (answer["id"].toInt() != lastId_) continue;  // events, and answers to earlier calls
      if (answer.contains("error")) return std::nullopt;
      return answer["result"].toObject();
    }
    return std::nullopt;
  }

  // Opens `url` in a new page and talks to that page from now on.
  bool open(const QString& url) {
    const auto target = call("Target.createTarget", {{"url", url}});
    if (!target) return false;
    const auto attached =
        call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}});
    if (!attached) return false;
    session_ = (*attached)["sessionId"].toString();
    return !session_.isEmpty();
  }

  QString evaluate(const QString& expression) {
    const auto r = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    return r ? (*r)["result"].toObject()["value"].toVariant().toString() : QString();
  }

  // Polls `expression` until it gives `expected` or `ms` pass; how long it took, or nothing.
  std::optional<std::chrono::milliseconds> waitForValue(const QString& expression, const QString& expected,
                                                        int ms) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (evaluate(expression) == expected)
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

 private:
  bool readMore(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd p{fromBrowser_[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::read(fromBrowser_[0], chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, n);
    return true;
  }

  QProcess process_;
  int toBrowser_[2] = {-1, -1};
  int fromBrowser_[2] = {-1, -1};
  QByteArray buffer_;
  int lastId_ = 0;
  QString session_;
};

inc::test::SampleReading readingWithT1(double t1, int second) {
  return {{.t1 = t1, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12}, {2026, 12, 15, 14, 3, second}};
}

TEST(DashboardInBrowser, ShownValuesFollowNewReadingsWithoutReload) {
  const QString exe = Browser::executable();
  if (exe.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
  inc::DashboardHub hub;
  hub.port("/dev/ttyUSB0", true);
  hub.reading(readingWithT1(37.5, 7));
  inc::platform::HttpServerOptions options;
  options.listen = {"127.0.0.1", 0};
  inc::platform::HttpServer server(hub, inc::platform::dashboardPage(), options);
  ASSERT_TRUE(server.start());

  QTemporaryDir profile;
  Browser browser;
  ASSERT_TRUE(browser.start(exe, profile.path()));
  ASSERT_TRUE(browser.open(QString::fromStdString(server.address().url())));
  const QString shownT1 = QStringLiteral("document.getElementById('t1').textContent");
  ASSERT_TRUE(browser.waitForValue(shownT1, "37.5", 30000)) << "the page shows the latest reading";
  ASSERT_TRUE(
      browser.waitForValue(QStringLiteral("document.getElementById('link').textContent"), "на связи", 30000));
  EXPECT_FALSE(browser.evaluate("document.title").startsWith(QStringLiteral("⚠")));

  hub.reading(readingWithT1(38.2, 8));
  const auto followed = browser.waitForValue(shownT1, "38.2", 2000);
  ASSERT_TRUE(followed) << "the shown T1 did not follow the new reading within 2 s";
  EXPECT_EQ(browser.evaluate("performance.getEntriesByType('navigation').length"), "1") << "no reload";

  hub.alarm({true, false, false, false});
  EXPECT_TRUE(browser.waitForValue("document.title.startsWith('⚠ ТРЕВОГА')", "true", 30000))
      << browser.evaluate("document.title").toStdString();
  EXPECT_EQ(browser.evaluate("document.getElementById('v-t1').classList.contains('alarm')"), "true");
  server.stop();
}

// Three daily files of the last week, two hours of readings each, days apart: the week's range
// draws each day's stretch as a curve of its own (a band and its line), with the gaps between.
TEST(DashboardInBrowser, TheWeeksRangeDrawsTheCurvesOfThreeDailyFiles) {
  const QString exe = Browser::executable();
  if (exe.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
  QTemporaryDir data;
  const std::filesystem::path logDir = std::filesystem::path(data.path().toStdString()) / "log";
  std::filesystem::create_directories(logDir);
  const inc::WallSeconds now = inc::wallSecondsOf(inc::SystemClock().now());
  for (const int daysBack : {1, 3, 5}) {
    const inc::WallSeconds dayStart = now - now % 86400 - daysBack * 86400;
    inc::test::appendToDailyFile(
        logDir / (inc::formatIsoDate(inc::wallDateTimeOf(dayStart)) + ".txt"),
        inc::test::dailyFileBytes(inc::test::steadyReadings(inc::wallDateTimeOf(dayStart + 10 * 3600), 240, 30)));
  }
  inc::DashboardHub hub;
  inc::DashboardHistory history(hub, inc::HistorySources{logDir, [] { return inc::SystemClock().now(); }, {}});
  inc::platform::HttpServerOptions options;
  options.listen = {"127.0.0.1", 0};
  inc::platform::HttpServer server(hub, inc::platform::dashboardPage(), options, &history);
  ASSERT_TRUE(server.start());

  QTemporaryDir profile;
  Browser browser;
  ASSERT_TRUE(browser.start(exe, profile.path()));
  ASSERT_TRUE(browser.open(QString::fromStdString(server.address().url())));
  ASSERT_TRUE(
      browser.waitForValue(QStringLiteral("document.getElementById('link').textContent"), "на связи", 30000));
  ASSERT_EQ(browser.evaluate(QStringLiteral("document.querySelector('.range button[data-range=\"-7d\"]').click(),"
                                            "'clicked'")),
            "clicked");
  // The number of separate stretches a path draws: one "M" each.
  const auto stretches = [](const char* path) {
    return QStringLiteral("((document.querySelector('#chT path.%1[data-key=t1]')||{getAttribute:()=>''})"
                          ".getAttribute('d')||'').split('M').length-1")
        .arg(QString::fromLatin1(path));
  };
  EXPECT_TRUE(browser.waitForValue(stretches("last"), "3", 30000))
      << "line stretches: " << browser.evaluate(stretches("last")).toStdString();
  EXPECT_EQ(browser.evaluate(stretches("band")), "3");
  EXPECT_EQ(browser.evaluate(QStringLiteral("document.querySelector('.range button.sel').textContent")), "7 сут");
  EXPECT_EQ(browser.evaluate(QStringLiteral("document.getElementById('held').textContent")),
            QStringLiteral("показаний за это время: 720"));
  server.stop();
}

}  // namespace
