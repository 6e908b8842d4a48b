// The dashboard's server on a free loopback port, spoken to over real sockets: the four
// endpoints, the event stream, and the conduct toward requests it refuses (unknown paths, "..",
// methods that would change something, oversized heads, silence, too many clients, no password).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/sample_reading.h"
#include "core/http/dashboard_hub.h"
#include "http_client.h"
#include "incubator_version.h"
#include "platform/http_server.h"

namespace {

using namespace std::chrono_literals;
using inc::DashboardHub;
using inc::platform::HttpServer;
using inc::platform::HttpServerOptions;
using inc::test::exchange;
using inc::test::RawHttp;

// T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки
const inc::test::SampleReading kLine{
    {.t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12, .status = inc::kVentilation},
    {2026, 12, 15, 14, 3, 7}};
constexpr const char* kPage = "<!DOCTYPE html><title>Инкубатор</title>";

QJsonDocument json(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body));
}

class HttpServerTest : public ::testing::Test {
 protected:
  // A server on a port the system chooses; `tune` changes its options first.
  void start(const std::function<void(HttpServerOptions&)>& tune = {}) {
    HttpServerOptions o;
    o.listen = {"127.0.0.1", 0};
    if (tune) tune(o);
    server = std::make_unique<HttpServer>(hub, kPage, o);
    const auto started = server->start();
    ASSERT_TRUE(started) << started.error();
    port = server->address().port;
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    if (server) server->stop();
  }

  DashboardHub hub;
  std::unique_ptr<HttpServer> server;
  int port = 0;
};

TEST_F(HttpServerTest, ServesThePageWithoutOutsideAddresses) {
  start();
  RawHttp http(port);
  exchange(http, "GET", "/");
  EXPECT_EQ(http.status(), 200);
  EXPECT_NE(http.head().find("Content-Type: text/html; charset=utf-8"), std::string::npos) << http.head();
  EXPECT_NE(http.head().find("Content-Security-Policy: default-src 'none'"), std::string::npos);
  EXPECT_EQ(http.body(), kPage);
}

TEST_F(HttpServerTest, HeadAnswersWithoutABody) {
  start();
  for (const char* path : {"/", "/api/state", "/api/events", "/metrics"}) {
    RawHttp http(port);
    exchange(http, "HEAD", path);
    EXPECT_EQ(http.status(), 200) << path;
    EXPECT_EQ(http.body(), "") << path;
  }
}

TEST_F(HttpServerTest, StateAndReadingsFollowTheHub) {
  start();
  hub.port("/dev/ttyUSB0", true);
  hub.reading(kLine);
  hub.reading(kLine);
  hub.alarm({true, false, false, false});
  RawHttp state(port);
  exchange(state, "GET", "/api/state");
  ASSERT_EQ(state.status(), 200);
  EXPECT_NE(state.head().find("Content-Type: application/json"), std::string::npos);
  const QJsonObject s = json(state.body()).object();
  EXPECT_DOUBLE_EQ(s["reading"]["t1"].toDouble(), 37.5);
  EXPECT_EQ(s["reading"]["status"].toArray().size(), 2);
  EXPECT_TRUE(s["alarm"]["t1"].toBool());
  EXPECT_EQ(s["port"]["name"].toString(), "/dev/ttyUSB0");
  EXPECT_TRUE(s["port"]["open"].toBool());
  EXPECT_TRUE(s["params"].isNull());

  RawHttp readings(port);
  exchange(readings, "GET", "/api/readings?last=1");
  ASSERT_EQ(readings.status(), 200);
  const QJsonArray items = json(readings.body()).array();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]["hm"].toInt(), 55);
  EXPECT_EQ(items[0]["outputs"].toString(), "_2__5___");
  RawHttp bad(port);
  EXPECT_EQ(exchange(bad, "GET", "/api/readings?last=lots").status(), 400);
}

TEST_F(HttpServerTest, MetricsFollowTheHub) {
  start();
  RawHttp before(port);
  exchange(before, "GET", "/metrics");
  ASSERT_EQ(before.status(), 200);
  EXPECT_NE(before.head().find("Content-Type: text/plain; version=0.0.4; charset=utf-8"), std::string::npos)
      << before.head();
  EXPECT_EQ(before.body().find("incubator_temperature_celsius"), std::string::npos) << "no reading yet";
  EXPECT_NE(before.body().find("\nincubator_build_info{version=\"" INCUBATOR_VERSION "\"} 1\n"), std::string::npos);

  hub.port("/dev/ttyUSB0", true);
  hub.metrics().reading(kLine);  // as the dashboard's sink feeds it
  RawHttp after(port);
  exchange(after, "GET", "/metrics");
  ASSERT_EQ(after.status(), 200);
  for (const char* line : {"\nincubator_temperature_celsius{sensor=\"t1\"} 37.5\n", "\nincubator_humidity_percent 55\n",
                           "\nincubator_port_open 1\n", "\nincubator_readings_total 1\n"})
    EXPECT_NE(after.body().find(line), std::string::npos) << line << after.body();
}

// Keep-alive: several requests on one connection.
TEST_F(HttpServerTest, AnswersSeveralRequestsOnOneConnection) {
  start();
  RawHttp http(port);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(http.send("GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::size_t before = http.received().size();
    ASSERT_TRUE(http.readUntil([&](const std::string& r) { return r.size() > before && r.back() == '}'; }));
  }
}

TEST_F(HttpServerTest, EventStreamCarriesReadingsAlarmsAndPort) {
  start();
  RawHttp events(port);
  events.send("GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(events.readUntilContains(": connected"));
  EXPECT_NE(events.head().find("Content-Type: text/event-stream"), std::string::npos) << events.head();
  hub.reading(kLine);
  hub.alarm({false, false, true, false});
  hub.port("COM1", true);
  ASSERT_TRUE(events.readUntilContains("event: port"));
  const std::string& r = events.received();
  const auto reading = r.find("event: reading\ndata: {\"time\":");
  const auto alarm = r.find("event: alarm\ndata: {\"t1\":false,\"t2\":false,\"hm\":true,\"nodata\":false}");
  ASSERT_NE(reading, std::string::npos) << r;
  ASSERT_NE(alarm, std::string::npos) << r;
  EXPECT_LT(reading, alarm);
  EXPECT_NE(r.find("\"line\":\"" + kLine.line + "\""), std::string::npos);
}

TEST_F(HttpServerTest, EventStreamSendsACommentWhenNothingHappens) {
  start([](HttpServerOptions& o) { o.commentInterval = 200ms; });
  RawHttp events(port);
  events.send("GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(events.readUntilContains(": keep-alive\n\n"));
  EXPECT_EQ(HttpServerOptions{}.commentInterval, 15s) << "proxies close streams silent for longer";
}

// SIGPIPE at its default for one test, as in the window, which does not ignore it: a write
// to a client that has gone must not end the program.
class DefaultSigpipe {
 public:
  DefaultSigpipe() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, &before_);
  }
  ~DefaultSigpipe() { ::sigaction(SIGPIPE, &before_, nullptr); }

 private:
  struct sigaction before_ {};
};

struct LeavingCase {
  const char* name;
  bool abruptly;
};

class HttpStreamClientLeavesTest : public HttpServerTest,
                                   public ::testing::WithParamInterface<LeavingCase> {};

// A browser tab with the event stream open is closed, politely or with a reset and events still
// unread, while readings keep coming: the server writes toward a client that is gone, lets the
// stream go, and serves the next request; the program is still there.
TEST_P(HttpStreamClientLeavesTest, TheServerLetsTheStreamGoAndServesTheNextRequest) {
  DefaultSigpipe sigpipeAtDefault;
  start();
  for (int round = 0; round < 3; ++round) {
    {
      RawHttp events(port);
      events.send("GET /api/events HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
      ASSERT_TRUE(events.readUntilContains(": connected")) << "round " << round;
      ASSERT_EQ(hub.streamCount(), 1u);
      hub.reading(kLine);
      ASSERT_TRUE(events.readUntilContains("event: reading"));
      for (int i = 0; i < 20; ++i) hub.reading(kLine);  // left unread
      events.leave(GetParam().abruptly);
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (hub.streamCount() > 0 && std::chrono::steady_clock::now() < end) {
      hub.reading(kLine);
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(hub.streamCount(), 0u) << "the stream of a client that left is let go";
    RawHttp next(port);
    EXPECT_EQ(exchange(next, "GET", "/api/state").status(), 200) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Http, HttpStreamClientLeavesTest,
                         ::testing::Values(LeavingCase{"Politely", false}, LeavingCase{"Abruptly", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::string request;
  int status;
};

// One header line longer than the whole head may be.
std::string oversizedHead() {
  return "GET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(9000, 'a') + "\r\n\r\n";
}

class HttpRefusedTest : public HttpServerTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HttpRefusedTest, AnswersWithTheStatus) {
  start();
  hub.reading(kLine);
  RawHttp http(port);
  http.send(GetParam().request);
  ASSERT_TRUE(http.closedWithin(5000)) << "a refused request ends its connection";
  EXPECT_EQ(http.status(), GetParam().status) << http.received();
  EXPECT_EQ(http.received().find("37.5"), std::string::npos) << "nothing of the readings";
}

INSTANTIATE_TEST_SUITE_P(
    Http, HttpRefusedTest,
    ::testing::Values(
        RefusedCase{"UnknownPath", "GET /api/secret HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        RefusedCase{"DotsUp", "GET /../incubator.ini HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        RefusedCase{"EncodedDots", "GET /api/%2e%2e/state HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                    404},
        RefusedCase{"DotsInQuery", "GET /api/state?f=../x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                    404},
        RefusedCase{"Post", "POST /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd", 405},
        RefusedCase{"Put", "PUT / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
        RefusedCase{"Delete", "DELETE /api/readings HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        RefusedCase{"Options", "OPTIONS / HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        RefusedCase{"UnknownMethod", "BREW / HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        RefusedCase{"HeadOver8KiB", oversizedHead(), 431}, RefusedCase{"EmptyRequest", "\r\n\r\n", 400},
        RefusedCase{"NulInTheMethod", std::string("G\0T / HTTP/1.1\r\nHost: x\r\n\r\n", 27), 400},
        RefusedCase{"NotARequest", "garbage\r\n\r\n", 400}, RefusedCase{"NoVersion", "GET /\r\n\r\n", 400}),
    [](const auto& info) { return std::string(info.param.name); });

// Many ordinary lines that together pass 8 KiB; 8 KiB exactly still passes.
TEST_F(HttpServerTest, ClosesAHeadOver8KiBMadeOfManyLines) {
  start();
  RawHttp http(port);
  std::string request = "GET / HTTP/1.1\r\nHost: x\r\n";
  while (request.size() <= 8192) request += "X-Filler: " + std::string(90, 'a') + "\r\n";
  http.send(request + "\r\n");
  ASSERT_TRUE(http.closedWithin(5000));
  EXPECT_EQ(http.status(), 431);
  RawHttp justUnder(port);
  std::string fits = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-F: ";
  fits += std::string(8192 - fits.size() - 4, 'a') + "\r\n\r\n";
  ASSERT_EQ(fits.size(), 8192u);
  justUnder.send(fits);
  justUnder.closedWithin(5000);
  EXPECT_EQ(justUnder.status(), 200) << "8 KiB exactly is still served";
}

TEST_F(HttpServerTest, ClosesAClientThatSendsNothing) {
  start([](HttpServerOptions& o) { o.idleTimeout = 300ms; });
  RawHttp silent(port);
  ASSERT_TRUE(silent.connected());
  EXPECT_TRUE(silent.closedWithin(5000));
  EXPECT_EQ(silent.received(), "");
  // Half a request, then silence: closed as well.
  RawHttp half(port);
  half.send("GET / HTTP/1.1\r\nHost:");
  EXPECT_TRUE(half.closedWithin(5000));
  EXPECT_EQ(HttpServerOptions{}.idleTimeout, 10s) << "the default idle time";
}

// A client that shuts its side halfway through its head will never finish it: closed at once,
// not held (and looked at again and again) until the idle time runs out.
TEST_F(HttpServerTest, ClosesAtOnceAClientThatStopsSendingHalfwayThroughItsHead) {
  start();
  RawHttp half(port);
  half.send("GET /api/state HTTP/1.1\r\nHo");
  half.finishSending();
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(half.closedWithin(5000));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s) << "the idle time is 10 s";
  EXPECT_EQ(half.received(), "");
  // A whole head followed by the end of sending is still answered.
  RawHttp whole(port);
  whole.send("GET /api/state HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  whole.finishSending();
  ASSERT_TRUE(whole.closedWithin(5000));
  EXPECT_EQ(whole.status(), 200);
}

TEST_F(HttpServerTest, BeyondTheClientLimitANewConnectionGets503) {
  start();
  const std::size_t limit = HttpServerOptions{}.maxClients;
  ASSERT_EQ(limit, 32u);
  std::vector<std::unique_ptr<RawHttp>> streams;
  for (std::size_t i = 0; i < limit; ++i) {
    streams.push_back(std::make_unique<RawHttp>(port));
    streams.back()->send("GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(streams.back()->readUntilContains(": connected")) << "stream " << i;
  }
  RawHttp extra(port);
  EXPECT_EQ(exchange(extra, "GET", "/api/state").status(), 503);
  // The streams held on: every one gets the next reading.
  hub.reading(kLine);
  for (auto& s : streams) EXPECT_TRUE(s->readUntilContains("event: reading"));
  // One leaves, with nothing happening: its place is free again soon (the server notices the
  // close on its own thread, without waiting for the next event).
  streams.pop_back();
  bool served = false;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!served && std::chrono::steady_clock::now() < end) {
    RawHttp again(port);
    served = exchange(again, "GET", "/api/state").status() == 200;
    if (!served) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(served);
}

TEST_F(HttpServerTest, WithAPasswordEveryRequestNeedsIt) {
  start([](HttpServerOptions& o) { o.password = "s3cret"; });
  for (const char* path : {"/", "/api/state", "/api/readings", "/api/events", "/metrics", "/nothing"}) {
    RawHttp http(port);
    exchange(http, "GET", path);
    EXPECT_EQ(http.status(), 401) << path;
    EXPECT_NE(http.head().find("WWW-Authenticate: Basic realm=\"incubator\""), std::string::npos) << path;
    EXPECT_EQ(http.received().find("s3cret"), std::string::npos);
  }
  RawHttp wrong(port);
  // base64("farm:s3cre") and base64("farm:s3cret")
  EXPECT_EQ(exchange(wrong, "GET", "/api/state", "Authorization: Basic ZmFybTpzM2NyZQ==\r\n").status(), 401);
  RawHttp right(port);
  EXPECT_EQ(exchange(right, "GET", "/api/state", "Authorization: Basic ZmFybTpzM2NyZXQ=\r\n").status(), 200);
}

// Sends one byte of `head` at a time, `gap` apart, until the server closes or the head is sent;
// how long the server let it go on.
std::chrono::milliseconds trickle(RawHttp& http, std::string_view head, std::chrono::milliseconds gap) {
  const auto t0 = std::chrono::steady_clock::now();
  for (char c : head) {
    if (!http.send(std::string_view(&c, 1)) || http.closedWithin(static_cast<int>(gap.count()))) break;
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
}

const std::string kLongHead =
    "GET /api/state HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a') + "\r\n\r\n";

struct TrickleCase {
  const char* name;
  bool afterAKeptAliveAnswer;
};

class HttpTrickleTest : public HttpServerTest, public ::testing::WithParamInterface<TrickleCase> {};

// A head sent a byte at a time is never silent for long, yet must be whole within the head time
// of its first byte, on a new connection and on a kept-alive one alike.
TEST_P(HttpTrickleTest, ClosesAHeadNotCompleteInTime) {
  start([](HttpServerOptions& o) { o.headTimeout = 1s; });
  RawHttp http(port);
  if (GetParam().afterAKeptAliveAnswer) {
    ASSERT_TRUE(http.send("GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(
        http.readUntil([](const std::string& r) { return r.find("\"params\"") != std::string::npos; }));
  }
  const std::size_t before = http.received().size();
  const auto lasted = trickle(http, kLongHead, 100ms);
  ASSERT_TRUE(http.closedWithin(3000)) << "still open after " << lasted.count() << " ms";
  EXPECT_LT(lasted, 4s);
  EXPECT_EQ(http.received().size(), before) << "no answer to a head that never ended";
  EXPECT_EQ(HttpServerOptions{}.headTimeout, 10s);
}

INSTANTIATE_TEST_SUITE_P(Http, HttpTrickleTest,
                         ::testing::Values(TrickleCase{"FirstRequest", false},
                                           TrickleCase{"KeptAliveRequest", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// As many trickling clients as the limit hold every place only until their heads run out of
// time: a real request is served soon after.
TEST_F(HttpServerTest, TricklingClientsDoNotLockRequestsOutForLong) {
  start([](HttpServerOptions& o) { o.headTimeout = 1s; });
  std::vector<std::unique_ptr<RawHttp>> slow;
  for (std::size_t i = 0; i < HttpServerOptions{}.maxClients; ++i)
    slow.push_back(std::make_unique<RawHttp>(port));
  const auto t0 = std::chrono::steady_clock::now();
  bool served = false;
  // One byte a tenth of a second: their heads take far longer than the head time.
  std::size_t sent = 0;
  auto nextByte = t0;
  while (!served && std::chrono::steady_clock::now() - t0 < 10s) {
    if (std::chrono::steady_clock::now() >= nextByte) {
      for (auto& s : slow) s->send(kLongHead.substr(sent, 1));
      ++sent;
      nextByte += 100ms;
    }
    RawHttp real(port);
    served = exchange(real, "GET", "/api/state").status() == 200;
    if (!served) slow.front()->closedWithin(50);
  }
  EXPECT_TRUE(served);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
}

struct KeepAliveCase {
  const char* name;
  std::string request;
  bool keptOpen;
};

class HttpKeepAliveTest : public HttpServerTest, public ::testing::WithParamInterface<KeepAliveCase> {};

// Whether a connection stays open after its answer follows the request's Connection header, in
// any case; an answer after which the connection closes says "Connection: close".
TEST_P(HttpKeepAliveTest, AnswersAndKeepsOrClosesAsAsked) {
  start();
  RawHttp http(port);
  ASSERT_TRUE(http.send(GetParam().request));
  ASSERT_TRUE(http.readUntil([](const std::string& r) { return r.find("\"params\"") != std::string::npos; }));
  EXPECT_EQ(http.status(), 200);
  const bool saysClose = http.head().find("Connection: close") != std::string::npos;
  EXPECT_EQ(saysClose, !GetParam().keptOpen) << http.head();
  if (GetParam().keptOpen) {
    const std::size_t before = http.received().size();
    ASSERT_TRUE(http.send(GetParam().request));
    EXPECT_TRUE(http.readUntil([&](const std::string& r) { return r.rfind("\"params\"") > before; }))
        << "a second request on the same connection is answered";
  } else {
    EXPECT_TRUE(http.closedWithin(3000));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Http, HttpKeepAliveTest,
    ::testing::Values(KeepAliveCase{"Http11", "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n", true},
                      KeepAliveCase{"Http11Close",
                                    "GET /api/state HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", false},
                      KeepAliveCase{"Http11CloseLowerCase",
                                    "GET /api/state HTTP/1.1\r\nhost: x\r\nconnection: CLOSE\r\n\r\n", false},
                      KeepAliveCase{"Http10", "GET /api/state HTTP/1.0\r\n\r\n", false},
                      KeepAliveCase{"Http10KeepAlive",
                                    "GET /api/state HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
                      KeepAliveCase{"Http10KeepAliveLowerCase",
                                    "GET /api/state HTTP/1.0\r\nconnection: keep-alive\r\n\r\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A connection is ended after its thousandth request: that answer, and only it, says so.
TEST_F(HttpServerTest, TheLastAnswerOfAKeptAliveConnectionSaysClose) {
  start();
  RawHttp http(port);
  std::size_t answers = 0;
  std::size_t closeSaid = 0;
  while (answers < 2000 && !http.closedWithin(0)) {
    const std::size_t before = http.received().size();
    if (!http.send("GET /api/readings?last=0 HTTP/1.1\r\nHost: x\r\n\r\n")) break;
    if (!http.readUntil([&](const std::string& r) {
          return r.size() >= before + 2 && r.compare(r.size() - 2, 2, "[]") == 0;
        }))
      break;
    ++answers;
    const std::string answer = http.received().substr(before);
    if (answer.find("Connection: close") != std::string::npos) ++closeSaid;
  }
  EXPECT_EQ(answers, 1000u);
  EXPECT_EQ(closeSaid, 1u);
  EXPECT_TRUE(http.closedWithin(3000));
}

struct GzipCase {
  const char* name;
  const char* acceptEncoding;
  std::size_t pageBytes;
  bool gzipped;
};

class HttpGzipTest : public HttpServerTest, public ::testing::WithParamInterface<GzipCase> {};

TEST_P(HttpGzipTest, CompressesOnlyLargeBodiesAndOnlyWithGzip) {
  const std::string page = "<!DOCTYPE html>" + std::string(GetParam().pageBytes - 15, 'x');
  HttpServerOptions o;
  o.listen = {"127.0.0.1", 0};
  server = std::make_unique<HttpServer>(hub, page, o);
  ASSERT_TRUE(server->start());
  RawHttp http(server->address().port);
  exchange(http, "GET", "/", std::string("Accept-Encoding: ") + GetParam().acceptEncoding + "\r\n");
  ASSERT_EQ(http.status(), 200);
  EXPECT_EQ(http.head().find("Content-Encoding: br"), std::string::npos);
  const bool gzipped = http.head().find("Content-Encoding: gzip") != std::string::npos;
  EXPECT_EQ(gzipped, GetParam().gzipped) << http.head();
  if (gzipped) {
    ASSERT_GE(http.body().size(), 2u);
    EXPECT_EQ(http.body().substr(0, 2), "\x1f\x8b");
    EXPECT_LT(http.body().size(), page.size());
  } else {
    EXPECT_EQ(http.body(), page);
  }
}

INSTANTIATE_TEST_SUITE_P(Http, HttpGzipTest,
                         ::testing::Values(GzipCase{"LargeWithGzip", "gzip, deflate, br", 4000, true},
                                           GzipCase{"LargeBrotliOnly", "br", 4000, false},
                                           GzipCase{"LargeGzipRefused", "gzip;q=0, br", 4000, false},
                                           GzipCase{"OneKiBExactly", "gzip", 1024, false},
                                           GzipCase{"JustOverOneKiB", "gzip", 1025, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpServerTest, AnAddressInUseIsToldWithTheReason) {
  start();
  HttpServerOptions o;
  o.listen = {"127.0.0.1", port};
  HttpServer second(hub, kPage, o);
  const auto started = second.start();
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().find("in use"), std::string::npos) << started.error();
}

// Stopping ends open streams and half-sent requests at once, not after their timeouts.
TEST_F(HttpServerTest, StopsPromptlyWithClientsAttached) {
  start();
  RawHttp stream(port);
  stream.send("GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(stream.readUntilContains(": connected"));
  RawHttp half(port);
  half.send("GET / HTTP/1.1\r\n");
  const auto t0 = std::chrono::steady_clock::now();
  server->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  EXPECT_TRUE(stream.closedWithin(2000));
  EXPECT_TRUE(half.closedWithin(2000));
}

}  // namespace
