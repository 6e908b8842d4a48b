// `incubator monitor --http` from outside: a simulated controller on a pseudo-terminal, the
// monitor reading it, and clients of its dashboard on loopback. Readings reach the event stream
// and the state; clients that hold streams cost no reading; an address in use is told and the
// monitor goes on; the [Http] section with a password file works and the password stays unsaid.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/text/cp1251.h"
#include "event_wait.h"
#include "http_client.h"
#include "monitor_process.h"
#include "simulator_process.h"

namespace {

using inc::test::exchange;
using inc::test::RawHttp;
using inc::test::Simulator;
using inc::test::waitFor;

using inc::test::todaysFile;

// A monitor with its dashboard on a free loopback port, unless the test says otherwise.
struct Monitor : inc::test::MonitorProcess {
  void start(const QString& dataDir, const QString& port,
             const QStringList& http = {"--http", "127.0.0.1:0"}) {
    MonitorProcess::start(dataDir, port, http);
  }
};

QJsonObject jsonBody(RawHttp& http) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(http.body())).object();
}

TEST(MonitorDashboard, AReadingOnThePtyAppearsInTheEventStreamAndTheState) {
  QTemporaryDir tmp;
  Simulator sim(100);
  Monitor monitor;
  monitor.start(tmp.path(), sim.port);
  const int port = monitor.dashboardPort();
  ASSERT_GT(port, 0) << monitor.err.toStdString();

  RawHttp events(port);
  events.send("GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(events.readUntilContains("event: reading\ndata: {\"time\":", 10000)) << events.received();
  EXPECT_NE(events.received().find("\"line\":\"T1="), std::string::npos);

  RawHttp state(port);
  exchange(state, "GET", "/api/state");
  ASSERT_EQ(state.status(), 200);
  const QJsonObject s = jsonBody(state);
  EXPECT_TRUE(s["reading"].isObject()) << state.body();
  EXPECT_TRUE(s["reading"]["t1"].isDouble());
  EXPECT_EQ(s["port"]["name"].toString(), sim.port);
  EXPECT_TRUE(s["port"]["open"].toBool());
  EXPECT_TRUE(monitor.stop()) << monitor.err.toStdString();
}

// 32 clients hold the event stream without reading it while the controller sends faster than
// its serial line could: every reading the monitor decodes reaches the day's file, once and in
// order.
TEST(MonitorDashboard, ThirtyTwoHeldStreamsCostNoReading) {
  constexpr int kFrames = 400;
  QTemporaryDir tmp;
  Simulator sim(10);
  Monitor monitor;
  monitor.start(tmp.path(), sim.port);
  const int port = monitor.dashboardPort();
  ASSERT_GT(port, 0) << monitor.err.toStdString();
  std::vector<std::unique_ptr<RawHttp>> streams;
  for (int i = 0; i < 32; ++i) {
    streams.push_back(std::make_unique<RawHttp>(port));
    streams.back()->send("GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  ASSERT_TRUE(monitor.waitForLines(kFrames, 60000))
      << monitor.out.count('\n') << " lines; " << monitor.err.toStdString();
  // Readings come far faster than from a real controller: a stream whose thread the busy
  // machine did not run soon enough was dropped (its queue full), which is the conduct asked for.
  // Every stream was served or let go, none left hanging; most were served.
  int served = 0;
  for (auto& stream : streams) {
    const bool got = stream->readUntil(
        [](const std::string& r) { return r.find("event: reading") != std::string::npos; }, 5000);
    EXPECT_TRUE(got || stream->closedWithin(5000));
    served += got ? 1 : 0;
  }
  EXPECT_GT(served, 16);
  ASSERT_TRUE(monitor.stop()) << monitor.err.toStdString();
  EXPECT_GE(monitor.out.count('\n'), kFrames);
  EXPECT_EQ(todaysFile(tmp.path()), monitor.framedOut());
}

// Browsers drop the page's event stream whenever a tab is closed: politely, or with a reset and
// events still unread. The monitor goes on receiving and serving after each.
TEST(MonitorDashboard, GoesOnWhenEventStreamClientsLeave) {
  QTemporaryDir tmp;
  Simulator sim(50);
  Monitor monitor;
  monitor.start(tmp.path(), sim.port);
  const int port = monitor.dashboardPort();
  ASSERT_GT(port, 0) << monitor.err.toStdString();
  for (const bool abruptly : {false, true, false, true}) {
    RawHttp events(port);
    events.send("GET /api/events HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    ASSERT_TRUE(events.readUntilContains("event: reading", 10000)) << events.received();
    events.leave(abruptly);
    RawHttp next(port);
    EXPECT_EQ(exchange(next, "GET", "/api/state").status(), 200)
        << (abruptly ? "after a reset" : "after a close");
  }
  monitor.collect();
  const int linesSoFar = static_cast<int>(monitor.out.count('\n'));
  EXPECT_TRUE(monitor.waitForLines(linesSoFar + 3)) << "receiving goes on; " << monitor.err.toStdString();
  EXPECT_EQ(monitor.process.state(), QProcess::Running);
  EXPECT_TRUE(monitor.stop()) << monitor.err.toStdString();
}

TEST(MonitorDashboard, AnAddressInUseIsToldAndTheMonitorGoesOn) {
  QTemporaryDir tmp;
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  const QString address = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
  Simulator sim(50);
  Monitor monitor;
  monitor.start(tmp.path(), sim.port, {"--http", address});
  EXPECT_TRUE(monitor.waitForErr(
      QStringLiteral("Панель наблюдения не запущена (%1): адрес уже занят другой программой "
                     "(Address already in use)")
          .arg(address)))
      << monitor.err.toStdString();
  EXPECT_TRUE(monitor.waitForLines(3)) << "receiving goes on";
  EXPECT_TRUE(monitor.stop());
}

TEST(MonitorDashboard, AListenThatIsNoAddressIsToldInRussian) {
  QTemporaryDir tmp;
  {
    QFile f(tmp.filePath("incubator.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Http]\r\nListen=8O80\r\n");
  }
  Simulator sim(50);
  Monitor monitor;
  monitor.start(tmp.path(), sim.port, {});
  EXPECT_TRUE(
      monitor.waitForErr(QStringLiteral("Панель наблюдения не запущена (Http Listen): «8O80» — не адрес вида "
                                        "[АДРЕС:]ПОРТ (порт от 0 до 65535)")))
      << monitor.err.toStdString();
  EXPECT_TRUE(monitor.stop());
}

// The section of the configuration file turns it on; the password file guards every request,
// and the password is never printed.
TEST(MonitorDashboard, TheIniSectionWithAPasswordFile) {
  QTemporaryDir tmp;
  const QString passwordFile = tmp.filePath("dashboard.pw");
  {
    QFile f(passwordFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("correct-horse\n");
  }
  const QByteArray ini = "[Http]\r\nListen=127.0.0.1:0\r\nPasswordFile=" + passwordFile.toUtf8() + "\r\n";
  {
    QFile f(tmp.filePath("incubator.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
  }
  Simulator sim(100);
  Monitor monitor;
  monitor.start(tmp.path(), sim.port, {});
  const int port = monitor.dashboardPort();
  ASSERT_GT(port, 0) << monitor.err.toStdString();
  RawHttp without(port);
  EXPECT_EQ(exchange(without, "GET", "/").status(), 401);
  RawHttp with(port);
  // base64("me:correct-horse")
  EXPECT_EQ(exchange(with, "GET", "/", "Authorization: Basic bWU6Y29ycmVjdC1ob3JzZQ==\r\n").status(), 200);
  EXPECT_TRUE(monitor.stop()) << monitor.process.exitStatus() << " " << monitor.process.exitCode() << " "
                              << monitor.err.toStdString();
  EXPECT_FALSE(monitor.err.contains("correct-horse"));
  EXPECT_FALSE(monitor.out.contains("correct-horse"));
  QFile after(tmp.filePath("incubator.ini"));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_TRUE(after.readAll().startsWith(ini)) << "the program never writes the section";
}

}  // namespace
