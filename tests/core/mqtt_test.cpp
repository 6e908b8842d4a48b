// Publishing in the core: the payloads and topics, the configuration, the outbox and its
// order, the reconnect delays and what the operator is told.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config/ini_file.h"
#include "core/mqtt/mqtt_config.h"
#include "core/mqtt/mqtt_outbox.h"
#include "core/mqtt/mqtt_payloads.h"
#include "core/mqtt/mqtt_publisher.h"
#include "core/sim/controller_sim.h"
#include "test_support.h"

namespace inc {
namespace {

int moscow(const LocalDateTime&) { return 3 * 3600; }
int newfoundland(const LocalDateTime&) { return -(3 * 3600 + 30 * 60); }
int utc(const LocalDateTime&) { return 0; }

std::string readingJson(std::string_view line, UtcOffsetFn offset) {
  std::string out;
  appendReadingJson(out, line, offset);
  return out;
}

struct ReadingCase {
  const char* name;
  const char* line;
  UtcOffsetFn offset;
  const char* json;
};

const ReadingCase kReadingCases[] = {
    {"ContractExample",
     "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки", moscow,
     R"({"time":"2026-12-15T14:03:07+03:00","t1":37.5,"t2":37.4,"t3":25.1,"hm":55,)"
     R"("outputs":"_2__5___","status":["Проветривание","Лотки"],)"
     R"("line":"T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки"})"},
    {"UnroundedWithPointAndNoStatus",
     "T1=37.5625  T2=05.0000  T3=09.5  HM=7  OUT=________  01.01.27 00:00:01", newfoundland,
     R"({"time":"2027-01-01T00:00:01-03:30","t1":37.5625,"t2":5.0000,"t3":9.5,"hm":7,)"
     R"("outputs":"________","status":[],)"
     R"("line":"T1=37.5625  T2=05.0000  T3=09.5  HM=7  OUT=________  01.01.27 00:00:01"})"},
    {"NegativeAndEveryStatusWord",
     "T1=-00,5  T2=-12,3  T3=00,0  HM=0  OUT=12345678  "
     "31.07.26 23:59:59_Охлаждение_Проветривание_СнижениеВлажности_Авар.Охлаждение_Лотки_АВАРИЯ!",
     utc,
     R"({"time":"2026-07-31T23:59:59+00:00","t1":-0.5,"t2":-12.3,"t3":0.0,"hm":0,)"
     R"("outputs":"12345678","status":["Охлаждение","Проветривание","СнижениеВлажности",)"
     R"("Авар.Охлаждение","Лотки","АВАРИЯ!"],)"
     R"("line":"T1=-00,5  T2=-12,3  T3=00,0  HM=0  OUT=12345678  )"
     R"(31.07.26 23:59:59_Охлаждение_Проветривание_СнижениеВлажности_Авар.Охлаждение_Лотки_АВАРИЯ!"})"},
    {"TextThatIsNoReadingGivesNullsAndEscapes", "T1=abc \"quoted\" \\ \t", utc,
     R"({"time":null,"t1":null,"t2":null,"t3":null,"hm":null,"outputs":"abc \"quo","status":[],)"
     R"("line":"T1=abc \"quoted\" \\ \u0009"})"},
};

class ReadingPayload : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingPayload, FollowsTheLine) {
  EXPECT_EQ(readingJson(GetParam().line, GetParam().offset), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadingPayload, ::testing::ValuesIn(kReadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MqttPayloads, AlarmFlags) {
  std::string out;
  appendAlarmJson(out, {false, false, true, false});
  EXPECT_EQ(out, R"({"t1":false,"t2":false,"hm":true,"nodata":false})");
  out.clear();
  appendAlarmJson(out, {true, true, false, true});
  EXPECT_EQ(out, R"({"t1":true,"t2":true,"hm":false,"nodata":true})");
}

TEST(MqttPayloads, ParamsAreTheWindowsTexts) {
  ControllerParams params;
  params.words[3] = 600;
  params.Lread = "Параметры считаны 14.12.24 в 10:15:30";
  const std::string json = paramsJson(params, NumberFormat(','));
  const std::vector<std::string> texts = paramTexts(params, NumberFormat(','));
  // The captions hold quotes: JSON escapes them.
  const auto quoted = [](std::string_view text) {
    std::string q = "\"";
    for (char c : text) q += c == '"' ? std::string("\\\"") : std::string(1, c);
    return q + "\"";
  };
  std::string rows;
  for (std::size_t i = 0; i < kParamRows.size(); ++i) {
    rows += (i ? ",{\"name\":" : "{\"name\":") + quoted(kParamRows[i].caption) +
            ",\"value\":" + quoted(texts[i]) + "}";
  }
  EXPECT_EQ(json, "{\"read\":\"Параметры считаны 14.12.24 в 10:15:30\",\"rows\":[" + rows + "]}");
  EXPECT_NE(json.find("\"value\":\"37,500\""), std::string::npos);
}

TEST(MqttPayloads, TopicSafeIds) {
  EXPECT_EQ(topicSafeId("incubator-barn_2"), "incubator-barn_2");
  EXPECT_EQ(topicSafeId("my host.local/#+"), "my_host_local___");
  EXPECT_EQ(topicSafeId("инк"), "______");  // each byte of a Cyrillic letter
}

TEST(MqttPayloads, DiscoveryNamesEveryEntityUnderTheSafeId) {
  MqttConfig config;
  config.Topic = "farm/inc1";
  config.ClientId = "incubator-barn.local";
  config.DiscoveryPrefix = "ha";
  const MqttTopics topics(config);
  const auto messages = discoveryMessages(config, topics, "1.0.0");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"ha/sensor/incubator-barn_local/t1/config", "\"device_class\":\"temperature\""},
      {"ha/sensor/incubator-barn_local/t2/config", "\"unit_of_measurement\":\"°C\""},
      {"ha/sensor/incubator-barn_local/t3/config", "\"state_class\":\"measurement\""},
      {"ha/sensor/incubator-barn_local/hm/config", "\"device_class\":\"humidity\""},
      {"ha/binary_sensor/incubator-barn_local/alarm_t1/config", "\"device_class\":\"problem\""},
      {"ha/binary_sensor/incubator-barn_local/alarm_t2/config", "\"state_topic\":\"farm/inc1/alarm\""},
      {"ha/binary_sensor/incubator-barn_local/alarm_hm/config", "value_json.hm"},
      {"ha/binary_sensor/incubator-barn_local/alarm_nodata/config", "value_json.nodata"},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].first);
    EXPECT_EQ(messages[i].topic, want[i].first);
    const std::string& p = messages[i].payload;
    EXPECT_NE(p.find(want[i].second), std::string::npos) << p;
    const std::string object = want[i].first.substr(want[i].first.rfind('/', want[i].first.size() - 8) + 1);
    EXPECT_NE(p.find("\"unique_id\":\"incubator-barn_local_" + object.substr(0, object.find('/')) + "\""),
              std::string::npos)
        << p;
    EXPECT_NE(p.find("\"availability_topic\":\"farm/inc1/status\""), std::string::npos);
    EXPECT_NE(p.find("\"device\":{\"identifiers\":[\"incubator-barn_local\"],\"name\":\"Инкубатор\","
                     "\"model\":\"incubator\",\"sw_version\":\"1.0.0\"}"),
              std::string::npos)
        << p;
  }
  EXPECT_NE(messages[3].payload.find("\"unit_of_measurement\":\"%\""), std::string::npos);
  EXPECT_NE(messages[0].payload.find("\"state_topic\":\"farm/inc1/state\""), std::string::npos);
}

TEST(MqttPayloads, UtcOffsetOfTheComputersZone) {
  // Whatever zone the machine runs in, the offset is whole minutes within a day.
  const int offset = localUtcOffsetSeconds({2026, 12, 15, 14, 3, 7});
  EXPECT_EQ(offset % 60, 0);
  EXPECT_LT(std::abs(offset), 86400);
}

// ---- configuration ----

MqttConfig configFrom(std::string_view ini) {
  return readMqttConfig(IniReader(IniDocument::parse(ini)), "barn");
}

TEST(MqttConfig, DefaultsWithoutTheSection) {
  const MqttConfig c = configFrom("[ComPort1]\r\nPort=COM1\r\n");
  EXPECT_FALSE(c.enabled());
  EXPECT_EQ(c.Port, 1883);
  EXPECT_EQ(c.Topic, "incubator");
  EXPECT_EQ(c.ClientId, "incubator-barn");
  EXPECT_EQ(c.Name, "Инкубатор");
  EXPECT_TRUE(c.Username.empty());
  EXPECT_TRUE(c.PasswordFile.empty());
  EXPECT_FALSE(c.tls());
  EXPECT_TRUE(c.Discovery);
  EXPECT_EQ(c.DiscoveryPrefix, "homeassistant");
}

TEST(MqttConfig, EveryKeyCaseInsensitiveAndCp1251) {
  // "Цех 2" in Windows-1251.
  const MqttConfig c = configFrom(
      "[mqtt]\r\nhost=broker.lan\r\nPORT=1999\r\nTopic=farm/inc1\r\nClientId=inc-1\r\n"
      "Name=\xD6\xE5\xF5 2\r\nUsername=hatch\r\nPasswordFile=/etc/inc/pw\r\nCAFile=/etc/inc/ca.pem\r\n"
      "Discovery=0\r\nDiscoveryPrefix=ha\r\n");
  EXPECT_TRUE(c.enabled());
  EXPECT_EQ(c.Host, "broker.lan");
  EXPECT_EQ(c.Port, 1999);
  EXPECT_EQ(c.Topic, "farm/inc1");
  EXPECT_EQ(c.ClientId, "inc-1");
  EXPECT_EQ(c.Name, "Цех 2");
  EXPECT_EQ(c.Username, "hatch");
  EXPECT_EQ(c.PasswordFile, "/etc/inc/pw");
  EXPECT_EQ(c.CAFile, "/etc/inc/ca.pem");
  EXPECT_FALSE(c.Discovery);
  EXPECT_EQ(c.DiscoveryPrefix, "ha");
}

TEST(MqttConfig, EmptyClientIdTakesTheDefault) {
  EXPECT_EQ(configFrom("[Mqtt]\r\nHost=b\r\nClientId=\r\n").ClientId, "incubator-barn");
}

TEST(MqttConfig, TlsTakesItsOwnDefaultPort) {
  EXPECT_EQ(configFrom("[Mqtt]\r\nHost=b\r\nCAFile=ca.pem\r\n").Port, 8883);
  EXPECT_EQ(configFrom("[Mqtt]\r\nHost=b\r\nCAFile=ca.pem\r\nPort=1883\r\n").Port, 1883);
}

struct OptionCase {
  const char* name;
  const char* option;
  bool ok;
  const char* host;
  int port;
};

const OptionCase kOptionCases[] = {
    {"HostKeepsThePort", "broker.lan", true, "broker.lan", 1999},
    {"HostAndPort", "10.0.0.5:1884", true, "10.0.0.5", 1884},
    {"BracketedIpv6AndPort", "[::1]:8883", true, "::1", 8883},
    {"BracketedIpv6Alone", "[fe80::1]", true, "fe80::1", 1999},
    {"BareIpv6IsAllHost", "fe80::1", true, "fe80::1", 1999},
    {"EmptyText", "", false, "old", 1999},
    {"NoHost", ":1883", false, "old", 1999},
    {"PortZero", "b:0", false, "old", 1999},
    {"PortTooLarge", "b:65536", false, "old", 1999},
    {"PortNotANumber", "b:mqtt", false, "old", 1999},
    {"UnclosedBracket", "[::1:1883", false, "old", 1999},
};

class MqttOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(MqttOption, SetsHostAndPortOverTheIni) {
  const OptionCase& c = GetParam();
  MqttConfig config;
  config.Host = "old";
  config.Port = 1999;
  const Status applied = applyMqttOption(config, c.option);
  const std::string& error = applied.error();
  EXPECT_EQ(applied.ok(), c.ok);
  EXPECT_EQ(error.empty(), c.ok) << error;
  EXPECT_EQ(config.Host, c.host);
  EXPECT_EQ(config.Port, c.port);
}

INSTANTIATE_TEST_SUITE_P(Texts, MqttOption, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MqttConfig, BrokerNameForTheOutageText) {
  MqttConfig c;
  c.Host = "broker.lan";
  EXPECT_EQ(c.brokerName(), "broker.lan:1883");
  c.Host = "::1";
  c.Port = 8883;
  EXPECT_EQ(c.brokerName(), "[::1]:8883");
}

TEST(MqttConfig, PasswordIsTheFirstLineOfItsFile) {
  test::TempDir dir;
  const auto read = [&](const char* name) {
    const auto password = readPasswordFile((dir.path() / name).string());
    return password ? *password : "failure: " + password.error();
  };
  test::writeBytes(dir.path() / "pw", "s3cret word\r\nsecond line\r\n");
  EXPECT_EQ(read("pw"), "s3cret word");
  test::writeBytes(dir.path() / "bare", "only");
  EXPECT_EQ(read("bare"), "only");
  EXPECT_EQ(read("missing"), "failure: cannot read the password file " + (dir.path() / "missing").string());
}

// ---- the outbox ----

// What a client would publish from the outbox, acknowledging everything at once.
std::vector<std::string> drain(MqttOutbox& box) {
  std::vector<std::string> sent;
  int mid = 1;
  while (auto e = box.handNext()) {
    sent.push_back(e->kind == OutboxEntry::Kind::Reading ? e->line
                                                         : (e->alarm.hm ? "alarm hm" : "alarm clear"));
    box.handed(e->serial, mid);
    box.acknowledged(mid++);
  }
  return sent;
}

TEST(MqttOutbox, KeepsOrderAcrossReadingsAndAlarms) {
  MqttOutbox box;
  box.pushReading("r1");
  box.pushAlarm({false, false, true, false});
  box.pushReading("r2");
  box.pushAlarm({});
  EXPECT_EQ(drain(box), (std::vector<std::string>{"r1", "alarm hm", "r2", "alarm clear"}));
  EXPECT_EQ(box.size(), 0u);
}

TEST(MqttOutbox, FullDropsTheOldestReadingsFirstAndCountsThem) {
  MqttOutbox box(4);
  box.pushReading("r1");
  box.pushAlarm({false, false, true, false});
  box.pushReading("r2");
  box.pushReading("r3");
  box.pushReading("r4");  // r1 goes
  box.pushReading("r5");  // r2 goes, the alarm stays
  EXPECT_EQ(box.takeDropped(), 2u);
  EXPECT_EQ(box.takeDropped(), 0u);
  EXPECT_EQ(drain(box), (std::vector<std::string>{"alarm hm", "r3", "r4", "r5"}));
}

TEST(MqttOutbox, HandedEntriesWaitForTheirAcknowledgementAndAreNeverDropped) {
  MqttOutbox box(3);
  box.pushReading("r1");
  box.pushReading("r2");
  auto first = box.handNext();
  ASSERT_TRUE(first);
  box.handed(first->serial, 7);
  box.pushReading("r3");
  box.pushReading("r4");  // full: r2 goes, not r1 which the client holds
  EXPECT_EQ(box.takeDropped(), 1u);
  // A refused publish puts the entry back.
  auto second = box.handNext();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->line, "r3");
  box.unhand(second->serial);
  box.acknowledged(99);  // not ours
  EXPECT_EQ(box.size(), 3u);
  box.acknowledged(7);
  EXPECT_EQ(drain(box), (std::vector<std::string>{"r3", "r4"}));
}

TEST(MqttOutbox, AtMostAWindowUnacknowledged) {
  MqttOutbox box;
  for (int i = 0; i < 30; ++i) box.pushReading("r" + std::to_string(i));
  int handed = 0;
  while (auto e = box.handNext()) box.handed(e->serial, ++handed);
  EXPECT_EQ(handed, static_cast<int>(MqttOutbox::kWindow));
  box.acknowledged(2);  // out of order: the head still waits for 1
  EXPECT_FALSE(box.handNext());
  box.acknowledged(1);
  EXPECT_EQ(box.size(), 28u);
  EXPECT_TRUE(box.handNext());
}

TEST(MqttOutbox, StateAlarmAndParamsAreDueAtEachConnection) {
  MqttOutbox box;
  std::string line;
  box.connectionStarted();
  EXPECT_FALSE(box.takeState(line));  // no reading yet
  EXPECT_EQ(box.takeAlarmAtConnect(), AlarmFlags{});
  EXPECT_EQ(box.takeParams(), std::nullopt);

  box.pushReading("r1");
  box.pushReading("r2");
  box.setParams("{p}");
  ASSERT_TRUE(box.takeState(line));
  EXPECT_EQ(line, "r2");
  EXPECT_FALSE(box.takeState(line));  // once per change
  EXPECT_EQ(box.takeParams(), "{p}");

  // A queued alarm change carries the flags itself: nothing more at connection.
  box.pushAlarm({true, false, false, false});
  box.connectionStarted();
  EXPECT_EQ(box.takeAlarmAtConnect(), std::nullopt);
  drain(box);
  box.connectionStarted();
  EXPECT_EQ(box.takeAlarmAtConnect(), (AlarmFlags{true, false, false, false}));
  EXPECT_TRUE(box.takeState(line));
  EXPECT_EQ(box.takeParams(), "{p}");
}

TEST(MqttDelivery, BackoffDoublesFromOneToThirtySeconds) {
  ReconnectBackoff b;
  std::vector<int> delays;
  for (int i = 0; i < 8; ++i) delays.push_back(b.nextDelayMs());
  EXPECT_EQ(delays, (std::vector<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
  b.reset();
  EXPECT_EQ(b.nextDelayMs(), 1000);
}

TEST(MqttDelivery, OutageToldOnceAndItsEnd) {
  BrokerNotices n;
  EXPECT_EQ(n.connected(), std::nullopt);  // the first connection is no news
  EXPECT_EQ(n.failed("broker.lan:1883"), "Нет связи с брокером MQTT: broker.lan:1883");
  EXPECT_EQ(n.failed("broker.lan:1883"), std::nullopt);
  EXPECT_EQ(n.connected(), "Связь с брокером MQTT восстановлена");
  EXPECT_EQ(n.connected(), std::nullopt);
  EXPECT_TRUE(n.failed("broker.lan:1883"));
}

// ---- the station's events into the outbox ----

// A station whose observer is the publisher (made after the station it reads).
struct PublishingRig {
  using Forward = test::ForwardToPublisher;
  VectorReadingLog log;
  test::FakeClock clock;
  MqttOutbox outbox;
  std::unique_ptr<MqttPublisher> publisher;
  Forward forward{&publisher};
  Station station{{&log, &clock, nullptr, nullptr, &forward, nullptr, nullptr, nullptr, nullptr},
                  NumberFormat(',')};
  PublishingRig() { publisher = std::make_unique<MqttPublisher>(station, outbox); }
};

TEST(MqttPublisher, ReadingsAndLatchChangesInTheOrderTheyHappened) {
  PublishingRig rig;
  test::changeBands(rig.station, [](AlarmBands& b) { b.HmLow = 60; });  // humidity 55 is out of band
  rig.station.ComPort1RxChar(test::exampleFrame());
  rig.station.ComPort1RxChar(test::exampleFrame());  // the latch stays set: no change to tell
  rig.station.N21Click();
  rig.station.N21Click();  // nothing left to clear
  const std::vector<std::string> sent = drain(rig.outbox);
  ASSERT_EQ(rig.log.lineCount(), 2u);
  EXPECT_EQ(sent, (std::vector<std::string>{"alarm clear", rig.log.line(0), "alarm hm", rig.log.line(1),
                                            "alarm clear"}));
}

TEST(MqttPublisher, NoDataLatchSetByTheWatchdogAndClearedByData) {
  PublishingRig rig;
  test::changeOptions(rig.station, [](Options& o) { o.NoDataAlarmEnabled = o.NoDataSoundEnabled = true; });
  drain(rig.outbox);
  rig.station.TimerSignalOFFDataTimer();
  std::vector<std::uint8_t> noise{0x00};
  rig.station.ComPort1RxChar(noise);
  MqttOutbox& box = rig.outbox;
  auto set = box.handNext();
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->alarm.nodata);
  box.handed(set->serial, 1);
  auto cleared = box.handNext();
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->alarm, AlarmFlags{});
}

TEST(MqttPublisher, AcceptedParameterBlockOnly) {
  PublishingRig rig;
  ControllerSimulator sim(SimOptions{});
  rig.station.ComPort1RxChar(sim.parameterPacket());
  auto params = rig.outbox.takeParams();
  ASSERT_TRUE(params);
  EXPECT_EQ(*params, paramsJson(rig.station.params(), NumberFormat(',')));
  auto bad = sim.parameterPacket();
  bad[10] ^= 0xFF;  // the frame's CRC no longer fits: never accepted
  rig.station.ComPort1RxChar(bad);
  EXPECT_EQ(rig.outbox.takeParams(), std::nullopt);
}

}  // namespace
}  // namespace inc
