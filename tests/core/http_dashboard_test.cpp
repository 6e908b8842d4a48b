// The dashboard's rules without a server: where it listens, which requests it serves, the
// basic-authentication check, and the hub that the program feeds and the event streams read.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "core/config/settings.h"
#include "core/http/dashboard_hub.h"
#include "core/http/http_config.h"
#include "core/http/http_requests.h"
#include "sample_reading.h"
#include "test_support.h"

namespace inc {
namespace {

using namespace std::chrono_literals;

// T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки
const test::SampleReading kLine1{
    {.t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12, .status = kVentilation},
    {2026, 12, 15, 14, 3, 7}};
// T1=37,6  T2=37,5  T3=25,0  HM=56  OUT=________  15.12.26 14:03:08
const test::SampleReading kLine2{{.t1 = 37.6, .t2 = 37.5, .t3 = 25.0, .hm = 56}, {2026, 12, 15, 14, 3, 8}};
// T1=37,7  T2=37,6  T3=24,9  HM=57  OUT=1_______  15.12.26 14:03:09_АВАРИЯ!
const test::SampleReading kLine3{
    {.t1 = 37.7, .t2 = 37.6, .t3 = 24.9, .hm = 57, .outputs = 0x01, .status = kAlarm},
    {2026, 12, 15, 14, 3, 9}};

// Gives 10800 seconds for whatever date it is passed, so the expected JSON below can spell out
// +03:00 without depending on the machine's own zone.
int threeHoursEast(const LocalDateTime&) { return 3 * 3600; }

// One input for parseListen with its expected outcome. When ok is false, host and port are only
// fillers: the test returns before it compares them.
struct ListenCase {
  // Becomes the last part of the test's name, which GoogleTest limits to letters, digits and
  // underscores and wants unique within the suite. The other case tables here use their names the
  // same way.
  const char* name;
  const char* text;
  bool ok;
  const char* host;
  int port;
};

class ListenTest : public ::testing::TestWithParam<ListenCase> {};

TEST_P(ListenTest, ParsesAddressAndPort) {
  const ListenCase& c = GetParam();
  const auto listen = parseListen(c.text);
  ASSERT_EQ(listen.ok(), c.ok) << listen.error();
  // A refused address has no host or port to look at, so this branch must return before the
  // dereferences below. What it does check is that the error text contains the input as it was
  // typed.
  if (!c.ok) {
    EXPECT_NE(listen.error().find(c.text), std::string::npos) << "the message names what was read";
    return;
  }
  EXPECT_EQ(listen->host, c.host);
  EXPECT_EQ(listen->port, c.port);
}

// A bare number is a port on loopback, so listening on the whole network has to be asked for with
// 0.0.0.0. Port 0 is accepted, while 70000 is refused because it is above 65535. An IPv6 host
// needs brackets: in ::1:80 nothing tells the port's colon from the address's own.
INSTANTIATE_TEST_SUITE_P(Http, ListenTest,
                         ::testing::Values(ListenCase{"PortAloneIsLoopback", "8080", true, "127.0.0.1", 8080},
                                           ListenCase{"WholeNetwork", "0.0.0.0:8080", true, "0.0.0.0", 8080},
                                           ListenCase{"HostName", "box.local:80", true, "box.local", 80},
                                           ListenCase{"V6InBrackets", "[::1]:9000", true, "::1", 9000},
                                           ListenCase{"PortZeroLetsTheSystemChoose", "127.0.0.1:0", true,
                                                      "127.0.0.1", 0},
                                           ListenCase{"NoNumber", "eighty", false, "", 0},
                                           ListenCase{"PortTooLarge", "70000", false, "", 0},
                                           ListenCase{"NegativePort", "-1", false, "", 0},
                                           ListenCase{"NoHost", ":80", false, "", 0},
                                           ListenCase{"NoPort", "localhost:", false, "", 0},
                                           ListenCase{"V6WithoutBrackets", "::1:80", false, "", 0},
                                           ListenCase{"UnclosedBracket", "[::1:80", false, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpListen, TellsAddressAndUrl) {
  EXPECT_EQ((ListenAddress{"0.0.0.0", 8080}.text()), "0.0.0.0:8080");
  EXPECT_EQ((ListenAddress{"0.0.0.0", 8080}.url()), "http://127.0.0.1:8080/");
  EXPECT_EQ((ListenAddress{"::1", 9000}.url()), "http://[::1]:9000/");
  EXPECT_EQ((ListenAddress{"box.local", 80}.url()), "http://box.local:80/");
}

TEST(HttpConfig, CommandLineOverridesTheFilesListen) {
  HttpConfig c;
  c.Listen = "8080";
  // An absent option must leave the file's value alone; only a given one replaces it, as the
  // second call shows.
  applyHttpOption(c, std::nullopt);
  EXPECT_EQ(c.Listen, "8080");
  applyHttpOption(c, std::string("0.0.0.0:9090"));
  EXPECT_EQ(c.Listen, "0.0.0.0:9090");
  EXPECT_TRUE(c.enabled());
  EXPECT_FALSE(HttpConfig{}.enabled()) << "off unless Listen is set";
}

// The program reads the section and never writes it: the window's closing write leaves it as the
// operator wrote it.
TEST(HttpConfig, TheClosingWriteLeavesTheSectionAsItStands) {
  test::TempDir dir;
  const auto ini = dir.path() / "incubator.ini";
  // The CRLF line ends are part of what is compared, which is why the file is both written and
  // read in binary mode: text mode on Windows would translate them and hide a change.
  const std::string section = "[Http]\r\nListen=0.0.0.0:8080\r\nPasswordFile=/etc/incubator/dashboard.pw\r\n";
  { std::ofstream(ini, std::ios::binary) << section; }
  // The temporary stream above is destroyed at the end of its statement, so the section is flushed
  // and the file closed before the save opens it.
  ASSERT_TRUE(saveAtClose(ini, Settings{}, true));
  std::ifstream in(ini, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind with position 0 can match only at the very start, so this is a prefix test: the section
  // must still come first, byte for byte, and whatever the save adds must follow it.
  EXPECT_EQ(after.rfind(section, 0), 0u) << after;
  const HttpConfig read = readHttpConfig(IniReader(ini));
  EXPECT_EQ(read.Listen, "0.0.0.0:8080");
  EXPECT_EQ(read.PasswordFile, "/etc/incubator/dashboard.pw");
}

struct RouteCase {
  const char* name;
  const char* path;
  DashboardRoute route;
};

class RouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, ServesOnlyItsOwnPaths) { EXPECT_EQ(dashboardRoute(GetParam().path), GetParam().route); }

// Paths match exactly: a trailing slash, a longer name or a dotted detour to a real route is
// NotFound. Under /days/ only a date followed by .txt or .csv in lower case is a DayFile, so
// neither another file's name nor a subfolder gets through to that route.
INSTANTIATE_TEST_SUITE_P(
    Http, RouteTest,
    ::testing::Values(RouteCase{"Root", "/", DashboardRoute::Page},
                      RouteCase{"NoOtherNameForThePage", "/index.html", DashboardRoute::NotFound},
                      RouteCase{"State", "/api/state", DashboardRoute::State},
                      RouteCase{"Readings", "/api/readings", DashboardRoute::Readings},
                      RouteCase{"Events", "/api/events", DashboardRoute::Events},
                      RouteCase{"Metrics", "/metrics", DashboardRoute::Metrics},
                      RouteCase{"MetricsUnderAnotherName", "/metrics/", DashboardRoute::NotFound},
                      RouteCase{"History", "/api/history", DashboardRoute::History},
                      RouteCase{"Days", "/api/days", DashboardRoute::Days},
                      RouteCase{"DayText", "/days/2026-12-15.txt", DashboardRoute::DayFile},
                      RouteCase{"DayCsv", "/days/2026-12-15.csv", DashboardRoute::DayFile},
                      RouteCase{"DayOtherKind", "/days/2026-12-15.ini", DashboardRoute::NotFound},
                      RouteCase{"DayUpperCase", "/days/2026-12-15.TXT", DashboardRoute::NotFound},
                      RouteCase{"DayNotADate", "/days/incubator.txt", DashboardRoute::NotFound},
                      RouteCase{"DayLonger", "/days/2026-12-15.txt.bak", DashboardRoute::NotFound},
                      RouteCase{"DayInAFolder", "/days/x/2026-12-15.txt", DashboardRoute::NotFound},
                      RouteCase{"DayUp", "/days/../2026-12-15.txt", DashboardRoute::NotFound},
                      RouteCase{"DaysThemselves", "/days/", DashboardRoute::NotFound},
                      RouteCase{"Unknown", "/api/unknown", DashboardRoute::NotFound},
                      RouteCase{"LongerName", "/api/statex", DashboardRoute::NotFound},
                      RouteCase{"TrailingSlash", "/api/state/", DashboardRoute::NotFound},
                      RouteCase{"DotsUp", "/../etc/passwd", DashboardRoute::NotFound},
                      RouteCase{"DotsInside", "/api/../api/state", DashboardRoute::NotFound},
                      RouteCase{"DotsAtEnd", "/api/state/..", DashboardRoute::NotFound},
                      RouteCase{"Empty", "", DashboardRoute::NotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// Methods are compared with case, as HTTP defines them, so "get" is refused along with the methods
// that write.
TEST(HttpRequests, OnlyGetAndHeadAreServed) {
  EXPECT_TRUE(isReadOnlyMethod("GET"));
  EXPECT_TRUE(isReadOnlyMethod("HEAD"));
  for (const char* m : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "get", ""})
    EXPECT_FALSE(isReadOnlyMethod(m)) << m;
}

// Three outcomes are kept apart: no parameter gives the default of 2000, a number above 100000 is
// lowered to 100000, and text that is not purely digits gives no value at all.
TEST(HttpRequests, ReadingsAskedDefaultAndBounds) {
  EXPECT_EQ(readingsAsked(std::nullopt), 2000u);
  EXPECT_EQ(readingsAsked("0"), 0u);
  EXPECT_EQ(readingsAsked("15"), 15u);
  EXPECT_EQ(readingsAsked("100000"), 100000u);
  EXPECT_EQ(readingsAsked("100001"), 100000u);
  // Too large for a 64-bit integer, yet still a number, so it must end at the upper bound like
  // 100001 and not be refused as malformed.
  EXPECT_EQ(readingsAsked("99999999999999999999999"), 100000u);
  for (const char* bad : {"", "-1", "12x", "1.5", " 3"}) EXPECT_FALSE(readingsAsked(bad)) << bad;
}

// "Basic " + base64 of "user:pass".
TEST(HttpRequests, BasicAuthorizationNeedsThePasswordWithAnyUser) {
  // base64("farm:s3cret:x") = ZmFybTpzM2NyZXQ6eA==, base64("any:s3cret") = YW55OnMzY3JldA==
  EXPECT_TRUE(basicAuthorizationMatches("Basic YW55OnMzY3JldA==", "s3cret"));
  EXPECT_TRUE(basicAuthorizationMatches("basic YW55OnMzY3JldA", "s3cret"))
      << "scheme in any case, no padding";
  // The user ends at the first colon, and everything after it is the password: farm:s3cret:x
  // splits into farm and s3cret:x. Splitting at the last colon would leave just x.
  EXPECT_TRUE(basicAuthorizationMatches("Basic ZmFybTpzM2NyZXQ6eA==", "s3cret:x"))
      << "the password may hold a colon";
  // This and the next line differ from the sent password by one character at the end, so a
  // comparison that stops at the shorter length would wrongly accept one of them.
  EXPECT_FALSE(basicAuthorizationMatches("Basic YW55OnMzY3JldA==", "s3cre"));
  EXPECT_FALSE(basicAuthorizationMatches("Basic YW55OnMzY3JldA==", "s3cret!"));
  EXPECT_FALSE(basicAuthorizationMatches("Bearer YW55OnMzY3JldA==", "s3cret"));
  EXPECT_FALSE(basicAuthorizationMatches("Basic czNjcmV0", "s3cret")) << "no colon: no user and password";
  // Without the asterisk this is the very value accepted above, so a decoder that skipped unknown
  // characters would let it in.
  EXPECT_FALSE(basicAuthorizationMatches("Basic YW55O*nMzY3JldA==", "s3cret")) << "not base64";
  EXPECT_FALSE(basicAuthorizationMatches("", "s3cret"));
}

struct HeadCase {
  const char* name;
  // A std::string and not a const char*, because one case carries a NUL byte that would end a C
  // string early. That case passes its length, 18, for the same reason.
  std::string received;
  HeadState state;
};

class RequestHeadTest : public ::testing::TestWithParam<HeadCase> {};

// What the server decides before any library sees the bytes: wait for more, serve, 400 or 431.
TEST_P(RequestHeadTest, JudgesTheBytesReceived) {
  // The 8192 limit applies to the head alone. EightKiBExactly hands over 8196 bytes, a full-size
  // head plus BODY, and is still Complete.
  const HeadScan scan = scanRequestHead(GetParam().received, 8192);
  EXPECT_EQ(scan.state, GetParam().state);
  if (scan.state == HeadState::Complete) {
    // scan.length counts the closing blank line too, so cutting there must leave exactly the body.
    // This holds for bare line feeds as well as for CRLF.
    EXPECT_EQ(GetParam().received.substr(scan.length), "BODY") << "the head ends at its blank line";
  }
}

// Builds a valid head of exactly size bytes by padding one header's value. For 8192, the fixed
// start takes 21 bytes and the closing line ends take 4, leaving 8167 letters. The size must be at
// least 25, or the unsigned subtraction wraps round.
std::string headOfSize(std::size_t size) {
  std::string head = "GET / HTTP/1.1\r\nX-F: ";
  head += std::string(size - head.size() - 4, 'a') + "\r\n\r\n";
  return head;
}

// Incomplete means that more bytes could still make a valid head, so a request line cut in the
// middle is not yet an error. Malformed needs a finished line that breaks the syntax. TooLarge
// applies both to a finished head of 8193 bytes and to one that has passed the limit with no end
// in sight.
INSTANTIATE_TEST_SUITE_P(
    Http, RequestHeadTest,
    ::testing::Values(
        HeadCase{"Plain", "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\nBODY", HeadState::Complete},
        HeadCase{"BareLineFeeds", "GET / HTTP/1.0\nconnection: keep-alive\n\nBODY", HeadState::Complete},
        HeadCase{"NoHeaders", "HEAD / HTTP/1.1\r\n\r\nBODY", HeadState::Complete},
        HeadCase{"UnknownMethodIsStillARequest", "BREW / HTTP/1.1\r\n\r\nBODY", HeadState::Complete},
        HeadCase{"EightKiBExactly", headOfSize(8192) + "BODY", HeadState::Complete},
        HeadCase{"NothingYet", "", HeadState::Incomplete},
        HeadCase{"HalfALine", "GET / HT", HeadState::Incomplete},
        HeadCase{"NoBlankLineYet", "GET / HTTP/1.1\r\nHost: x\r\n", HeadState::Incomplete},
        HeadCase{"Empty", "\r\n\r\n", HeadState::Malformed},
        HeadCase{"EmptyLineFeed", "\n", HeadState::Malformed},
        HeadCase{"NulInTheMethod", std::string("G\0T / HTTP/1.1\r\n\r\n", 18), HeadState::Malformed},
        HeadCase{"NoVersion", "GET /\r\n\r\n", HeadState::Malformed},
        HeadCase{"NotHttp", "GET / FTP/1.1\r\n\r\n", HeadState::Malformed},
        HeadCase{"SpaceInTheTarget", "GET /a b HTTP/1.1\r\n\r\n", HeadState::Malformed},
        HeadCase{"TwoSpaces", "GET  / HTTP/1.1\r\n\r\n", HeadState::Malformed},
        HeadCase{"Garbage", "garbage\r\n\r\n", HeadState::Malformed},
        HeadCase{"HeaderWithoutColon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", HeadState::Malformed},
        HeadCase{"SpaceBeforeColon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", HeadState::Malformed},
        HeadCase{"FoldedHeader", "GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", HeadState::Malformed},
        HeadCase{"ControlInAValue", "GET / HTTP/1.1\r\nX-A: 1\x01\r\n\r\n", HeadState::Malformed},
        HeadCase{"OneByteOver8KiB", headOfSize(8193), HeadState::TooLarge},
        HeadCase{"Over8KiBAndNoEnd", "GET / HTTP/1.1\r\nX-F: " + std::string(9000, 'a'),
                 HeadState::TooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpRequests, GzipOnlyWhenTheClientTakesIt) {
  // The coding's name matches in any case and anywhere in the list, with spaces allowed around the
  // semicolon, and * stands for gzip too.
  for (const char* yes : {"gzip", "GZIP", "deflate, gzip", "br;q=1.0, gzip;q=0.8", "*", "gzip ; q=0.5"})
    EXPECT_TRUE(acceptsGzip(yes)) << yes;
  // A quality of zero, however many decimals it has, is an explicit refusal in HTTP. x-gzip2 shows
  // that the whole name is compared, not a part of it.
  for (const char* no : {"", "br", "deflate, br", "gzip;q=0", "gzip; q=0.000", "x-gzip2", "identity"})
    EXPECT_FALSE(acceptsGzip(no)) << no;
}

// A hub with the readings' time zone fixed, so the JSON is the same on every machine.
class HubTest : public ::testing::Test {
 protected:
  // Room for just three readings, so that a fourth is enough to push the oldest out.
  DashboardHub hub{3, threeHoursEast};
};

TEST_F(HubTest, StateIsNullUntilSomethingCame) {
  EXPECT_EQ(hub.stateJson(), R"({"reading":null,"alarm":{"t1":false,"t2":false,"hm":false,"nodata":false},)"
                             R"("port":{"name":"","open":false},"params":null})");
  EXPECT_EQ(hub.readingsJson(10), "[]");
}

TEST_F(HubTest, StateHoldsTheLatestOfEverything) {
  hub.reading(kLine1);
  hub.reading(kLine2);
  // The flags come in the order t1, t2, hm, nodata, so the third one shows up as hm in the JSON
  // below.
  hub.alarm({false, false, true, false});
  hub.port("/dev/ttyUSB0", true);
  // The text is already JSON and is placed in the state as it stands, not quoted as a string, so
  // the caller has to supply a valid value.
  hub.params(R"({"read":"x","rows":[]})");
  EXPECT_EQ(
      hub.stateJson(),
      R"({"reading":{"time":"2026-12-15T14:03:08+03:00","t1":37.6,"t2":37.5,"t3":25.0,"hm":56,)"
      R"("outputs":"________","status":[],"line":"T1=37,6  T2=37,5  T3=25,0  HM=56  OUT=________  15.12.26 14:03:08"},)"
      R"("alarm":{"t1":false,"t2":false,"hm":true,"nodata":false},"port":{"name":"/dev/ttyUSB0","open":true},)"
      R"("params":{"read":"x","rows":[]}})");
}

// The newest readings, oldest first, without status words and line; the oldest go when the
// hub holds its capacity.
TEST_F(HubTest, ReadingsAreTheNewestOldestFirst) {
  hub.reading(kLine1);
  EXPECT_EQ(
      hub.readingsJson(5),
      R"([{"time":"2026-12-15T14:03:07+03:00","t1":37.5,"t2":37.4,"t3":25.1,"hm":55,"outputs":"_2__5___"}])");
  hub.reading(kLine2);
  // With the next reading four have come in for three places: the first kLine1 goes, leaving
  // kLine2, kLine3 and kLine1. The newest two are therefore kLine3 and then kLine1, in order of
  // arrival.
  hub.reading(kLine3);
  hub.reading(kLine1);
  EXPECT_EQ(hub.heldReadings(), 3u);
  EXPECT_EQ(
      hub.readingsJson(2),
      R"([{"time":"2026-12-15T14:03:09+03:00","t1":37.7,"t2":37.6,"t3":24.9,"hm":57,"outputs":"1_______"},)"
      R"({"time":"2026-12-15T14:03:07+03:00","t1":37.5,"t2":37.4,"t3":25.1,"hm":55,"outputs":"_2__5___"}])");
  EXPECT_EQ(hub.readingsJson(0), "[]");
}

TEST_F(HubTest, StreamsGetEveryEventInOrder) {
  // Subscribing comes before the events because the stream's queue collects them from here on.
  auto stream = hub.subscribe();
  hub.reading(kLine3);
  hub.alarm({true, false, false, false});
  hub.alarm({true, false, false, false});  // no change, no event
  hub.port("COM1", false);
  std::string out;
  // One call hands over all the waiting events joined together, so a wait of 0ms is enough. Each
  // is framed as server-sent events require, with a blank line at its end.
  ASSERT_TRUE(hub.next(*stream, out, 0ms));
  EXPECT_EQ(
      out,
      "event: reading\ndata: {\"time\":\"2026-12-15T14:03:09+03:00\",\"t1\":37.7,\"t2\":37.6,\"t3\":24.9,"
      "\"hm\":57,\"outputs\":\"1_______\",\"status\":[\"АВАРИЯ!\"],\"line\":\"" +
          kLine3.line +
          "\"}\n\n"
          "event: alarm\ndata: {\"t1\":true,\"t2\":false,\"hm\":false,\"nodata\":false}\n\n"
          "event: port\ndata: {\"name\":\"COM1\",\"open\":false}\n\n");
  // Emptied so that the last check proves the timed-out call wrote nothing. Its result is still
  // true: false is for a stream that has ended, not for a quiet one.
  out.clear();
  EXPECT_TRUE(hub.next(*stream, out, 1ms)) << "nothing new: the time runs out";
  EXPECT_EQ(out, "");
}

// A stream that falls behind is dropped, never waited for; the others keep every event.
TEST_F(HubTest, AStreamThatFallsBehindIsDroppedAlone) {
  auto slow = hub.subscribe();
  auto quick = hub.subscribe();
  std::string out;
  // The <= makes one reading more than a stream's queue holds. The slow stream takes none and
  // overflows on the last pass, while the quick one empties its queue on each pass and never has
  // more than one waiting.
  for (std::size_t i = 0; i <= DashboardHub::kStreamQueue; ++i) {
    hub.reading(kLine1);
    out.clear();
    ASSERT_TRUE(hub.next(*quick, out, 0ms));
    EXPECT_EQ(out.find("event: reading"), 0u);
  }
  EXPECT_FALSE(hub.next(*slow, out, 0ms));
  hub.unsubscribe(slow);
  EXPECT_EQ(hub.streamCount(), 1u);
}

TEST_F(HubTest, ClosingEndsEveryStreamAndTheLaterOnes) {
  auto before = hub.subscribe();
  hub.closeStreams();
  // Subscribing after the close still returns a stream that can be passed to next, but one that
  // has already ended, so a late client needs no case of its own.
  auto after = hub.subscribe();
  std::string out;
  EXPECT_FALSE(hub.next(*before, out, 1s)) << "ends at once, not after the time";
  EXPECT_FALSE(hub.next(*after, out, 1s));
}

}  // namespace
}  // namespace inc
