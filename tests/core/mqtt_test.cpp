// Publishing in the core: the payloads and topics, the configuration, the outbox and its
// order, the reconnect delays and what the operator is told.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config/ini_file.h"
#include "core/mqtt/mqtt_config.h"
#include "core/mqtt/mqtt_outbox.h"
#include "core/mqtt/mqtt_payloads.h"
#include "core/mqtt/mqtt_publisher.h"
#include "core/sim/controller_sim.h"
#include "reading_message_of_line.h"
#include "sample_reading.h"
#include "test_support.h"

namespace inc {
namespace {

// Fixed offsets keep the expected texts free of the machine's zone and of clock changes.
int moscow(const LocalDateTime&) { return 3 * 3600; }
// A negative offset with a half hour: -12600 s must print as -03:30, the sign standing once in
// front of both parts.
int newfoundland(const LocalDateTime&) { return -(3 * 3600 + 30 * 60); }
int utc(const LocalDateTime&) { return 0; }

// One reading with the exact message expected for it, byte for byte, key order included.
struct ReadingCase {
  const char* name;
  Reading values;
  LocalDateTime at;
  // Applies to the log line inside the message. The JSON numbers keep the point whatever the
  // separator, or they would not be valid JSON.
  char separator;
  UtcOffsetFn offset;
  const char* json;
};

// Rounded temperatures have one decimal. Unrounded T1 and T2 have four (5 gives 5.0000 in JSON,
// 05.0000 in the line), while T3 keeps one. Outputs 0x12 sets bits 1 and 4, shown as the digits 2
// and 5. Status 0x1F has five bits yet six words come out, so words and status bits do not pair
// one to one.
const ReadingCase kReadingCases[] = {
    {"ContractExample",
     {.t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12, .status = kVentilation},
     {2026, 12, 15, 14, 3, 7},
     ',',
     moscow,
     R"({"time":"2026-12-15T14:03:07+03:00","t1":37.5,"t2":37.4,"t3":25.1,"hm":55,)"
     R"("outputs":"_2__5___","status":["Проветривание","Лотки"],)"
     R"("line":"T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки"})"},
    {"UnroundedWithPointAndNoStatus",
     {.t1 = 37.5625, .t2 = 5, .t3 = 9.5, .hm = 7, .roundTemperatures = false},
     {2027, 1, 1, 0, 0, 1},
     '.',
     newfoundland,
     R"({"time":"2027-01-01T00:00:01-03:30","t1":37.5625,"t2":5.0000,"t3":9.5,"hm":7,)"
     R"("outputs":"________","status":[],)"
     R"("line":"T1=37.5625  T2=05.0000  T3=09.5  HM=7  OUT=________  01.01.27 00:00:01"})"},
    {"NegativeAndEveryStatusWord",
     {.t1 = -0.5, .t2 = -12.3, .t3 = 0, .hm = 0, .outputs = 0xFF, .status = 0x1F},
     {2026, 7, 31, 23, 59, 59},
     ',',
     utc,
     R"({"time":"2026-07-31T23:59:59+00:00","t1":-0.5,"t2":-12.3,"t3":0.0,"hm":0,)"
     R"("outputs":"12345678","status":["Охлаждение","Проветривание","СнижениеВлажности",)"
     R"("Авар.Охлаждение","Лотки","АВАРИЯ!"],)"
     R"("line":"T1=-00,5  T2=-12,3  T3=00,0  HM=0  OUT=12345678  )"
     R"(31.07.26 23:59:59_Охлаждение_Проветривание_СнижениеВлажности_Авар.Охлаждение_Лотки_АВАРИЯ!"})"},
};

// Builds the message with no latch set. The line is passed in ready made, so the caller must have
// built it from the same values and time for the message to agree with itself.
std::string readingJson(const Reading& values, const LocalDateTime& at, std::string_view line,
                        UtcOffsetFn offset) {
  const AlarmLatches latches;
  std::string out;
  appendReadingJson(out, {.index = 0, .values = values, .at = at, .latches = latches, .line = line}, offset);
  return out;
}

class ReadingPayload : public ::testing::TestWithParam<ReadingCase> {};

// The line goes through the real line builder first, so one expected string checks both the
// message's own fields and the line it quotes.
TEST_P(ReadingPayload, FromTheTakenReading) {
  const ReadingCase& c = GetParam();
  std::string line;
  buildReadingLine(line, c.values, c.at, NumberFormat(c.separator));
  EXPECT_EQ(readingJson(c.values, c.at, line, c.offset), c.json);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Readings, ReadingPayload, ::testing::ValuesIn(kReadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The message is built from the values, the log line from the same values: over readings of
// every kind (both roundings and separators, negative and three-digit values, every output and
// status bit, dates across the year) the message says exactly what its line says.
TEST(ReadingPayloadAgainstTheLine, SaysWhatItsLineSays) {
  // Counted over the whole sweep and checked once at the end, so one fault does not flood the
  // output.
  int mismatches = 0;
  // 372 steps with four combinations each, 1488 readings in all. T1 runs from -900/16 = -56.25 to
  // 1697/16 = 106.0625, through zero and past 100.
  for (int k = -900; k < 1700; k += 7) {
    for (const bool round : {true, false}) {
      for (const char separator : {',', '.'}) {
        // The % operator keeps the sign of k, so T2 and T3 go negative too. Humidity and status
        // take k + 900, which is not negative, to stay within 0..255 and 0..31.
        const Reading values{.t1 = k / 16.0,
                             .t2 = (k % 97) / 16.0 - 3,
                             .t3 = (k % 401) / 10.0,
                             .hm = (k + 900) % 256,
                             .outputs = static_cast<std::uint8_t>(k * 37),
                             .status = static_cast<std::uint8_t>((k + 900) % 32),
                             .roundTemperatures = round};
        // Days stop at 28, so each date exists in any month. Years stay within 2000..2099, because
        // the line shows just two digits of the year.
        const LocalDateTime at{2000 + (k + 900) % 100, 1 + (k + 900) % 12, 1 + (k + 900) % 28,
                               (k + 900) % 24,         (k + 900) % 60,     (k + 901) % 60};
        std::string line;
        buildReadingLine(line, values, at, NumberFormat(separator));
        const std::string json = readingJson(values, at, line, newfoundland);
        // A second way to the same message: the test helper derives it from the finished line,
        // without seeing the values.
        const std::string want = test::readingMessageOfLine(line, newfoundland);
        // The counter rises only on a difference, and only the first three are printed.
        if (json != want && ++mismatches <= 3) ADD_FAILURE() << json << "\n" << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The message carries the state of all four flags, not just those that changed.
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
  // Gives one row a known number: 600 sixteenths are 37.5, which the window's format shows as
  // 37,500.
  params.words[3] = 600;
  params.Lread = "Параметры считаны 14.12.24 в 10:15:30";
  const std::string json = paramsJson(params, NumberFormat(','));
  // Captions and texts are paired by index, so both lists must have the same order and length.
  const std::vector<std::string> texts = paramTexts(params, NumberFormat(','));
  // The captions hold quotes: JSON escapes them.
  const auto quoted = [](std::string_view text) {
    // Escapes the quotation mark and nothing else, which is enough as long as no caption holds a
    // backslash or a control character.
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
  // The expected rows come from paramTexts as well, so a fault in it would show on both sides.
  // This fixed text pins one value independently.
  EXPECT_NE(json.find("\"value\":\"37,500\""), std::string::npos);
}

struct IdCase {
  const char* name;
  const char* clientId;
  // Goes into topics and unique ids. Case and '-' are kept; a character outside the plain letters,
  // digits, '-' and '_' becomes one '_', however many bytes it has in UTF-8.
  const char* safeId;
  // Made from the safe id in a second step that lowers the case, turns '-' into '_', joins runs of
  // '_' and trims the ends. "Inc hall.1/инк" becomes "Inc_hall_1____" and then
  // "sensor.inc_hall_1_t1"; from "___" nothing is left but "sensor.t1".
  const char* t1EntityId;  // of sensor t1
};

// Home Assistant's entity ids: lower case letters, digits and '_', no "__", no '_' at either
// end (homeassistant/core.py, VALID_ENTITY_ID).
const IdCase kIdCases[] = {
    {"AlreadySafe", "incubator-barn_2", "incubator-barn_2", "sensor.incubator_barn_2_t1"},
    {"TopicCharacters", "my host.local/#+", "my_host_local___", "sensor.my_host_local_t1"},
    {"OneUnderscorePerLetter", "Inc hall.1/инк", "Inc_hall_1____", "sensor.inc_hall_1_t1"},
    {"CyrillicOnly", "инк", "___", "sensor.t1"},
    {"DegreeSignIsOneCharacter", "°C", "_C", "sensor.c_t1"},
    {"DashesAndCaseAtTheEnds", "-Barn--North-", "-Barn--North-", "sensor.barn_north_t1"},
};

class ClientIdAsIds : public ::testing::TestWithParam<IdCase> {};

// The entity id is built from the safe id, not the raw one, in the order discovery needs it.
TEST_P(ClientIdAsIds, TopicSafeAndEntityId) {
  const IdCase& c = GetParam();
  EXPECT_EQ(topicSafeId(c.clientId), c.safeId);
  EXPECT_EQ(defaultEntityId("sensor", topicSafeId(c.clientId), "t1"), c.t1EntityId);
}

INSTANTIATE_TEST_SUITE_P(ClientIds, ClientIdAsIds, ::testing::ValuesIn(kIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The single underscores inside the object name itself, as in alarm_nodata, must survive the
// clean-up.
TEST(MqttPayloads, EntityIdsOfTheBinarySensorsAndDiagnostics) {
  EXPECT_EQ(defaultEntityId("binary_sensor", "incubator-barn", "alarm_nodata"),
            "binary_sensor.incubator_barn_alarm_nodata");
  EXPECT_EQ(defaultEntityId("sensor", "incubator-barn", "last_reading"),
            "sensor.incubator_barn_last_reading");
}

TEST(MqttPayloads, DiscoveryNamesEveryEntityUnderTheSafeId) {
  MqttConfig config;
  config.Topic = "farm/inc1";
  config.ClientId = "incubator-barn.local";
  config.DiscoveryPrefix = "ha";
  const MqttTopics topics(config);
  const auto messages = discoveryMessages(config, topics, "1.0.0");
  // Pairs each topic with one text its payload must hold. The order counts, because the loop
  // matches these with the messages by index.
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
    // "/config" is seven characters, so the search begins at size - 8, the last character of the
    // object name, and finds the slash in front of it. That leaves "t1/config", which is cut at
    // its slash below.
    const std::string object = want[i].first.substr(want[i].first.rfind('/', want[i].first.size() - 8) + 1);
    EXPECT_NE(p.find("\"unique_id\":\"incubator-barn_local_" + object.substr(0, object.find('/')) + "\""),
              std::string::npos)
        << p;
    EXPECT_NE(p.find("\"availability_topic\":\"farm/inc1/status\""), std::string::npos);
    // Each entity repeats the same device block with the same identifier; that is how Home
    // Assistant groups them into one device.
    EXPECT_NE(
        p.find("\"device\":{\"identifiers\":[\"incubator-barn_local\"],\"name\":\"Инкубатор\","
               "\"manufacturer\":\"The incubator developers\",\"model\":\"incubator\","
               "\"sw_version\":\"1.0.0\"},\"origin\":{\"name\":\"incubator\",\"sw_version\":\"1.0.0\"}"),
        std::string::npos)
        << p;
    EXPECT_EQ(p.find("object_id"), std::string::npos) << p;  // replaced by default_entity_id
  }
  // Index 3 is humidity, in the order of the list above.
  EXPECT_NE(messages[3].payload.find("\"unit_of_measurement\":\"%\""), std::string::npos);
  EXPECT_NE(messages[0].payload.find("\"state_topic\":\"farm/inc1/state\""), std::string::npos);
}

// What each entity adds to the shared keys: the entity id, the precision, stale values shown
// unavailable, the diagnostics of the latest reading.
TEST(MqttPayloads, DiscoveryPerEntityKeys) {
  MqttConfig config;
  // The topic is left at its default, which is why the state topic below reads incubator/state.
  config.ClientId = "Inc hall.1/инк";
  const auto messages = discoveryMessages(config, MqttTopics(config), "2.0");
  // Stops the test here if the count is wrong, since the loop below indexes the messages.
  ASSERT_EQ(messages.size(), 11u);
  struct Want {
    const char* topic;
    std::vector<const char*> has;
    // Searched as plain text anywhere in the payload, so a listed word may not appear in another
    // key or value either.
    std::vector<const char*> lacks;
  };
  // The entities that show a measured state expire after 180 s, so old values do not pass for
  // current ones. The alarms and the time of the last reading carry no expiry and keep their last
  // state. In the unique id the safe id's four underscores are followed by the joining one, hence
  // five.
  const std::vector<Want> want = {
      {"homeassistant/sensor/Inc_hall_1____/t1/config",
       {R"("default_entity_id":"sensor.inc_hall_1_t1")", R"("suggested_display_precision":1)",
        R"("expire_after":180)", R"("unique_id":"Inc_hall_1_____t1")"},
       {"entity_category"}},
      {"homeassistant/sensor/Inc_hall_1____/t2/config",
       {R"("suggested_display_precision":1)", R"("expire_after":180)"},
       {"entity_category"}},
      {"homeassistant/sensor/Inc_hall_1____/t3/config",
       {R"("suggested_display_precision":1)", R"("expire_after":180)"},
       {"entity_category"}},
      {"homeassistant/sensor/Inc_hall_1____/hm/config",
       {R"("suggested_display_precision":0)", R"("expire_after":180)", R"("device_class":"humidity")"},
       {"entity_category"}},
      {"homeassistant/binary_sensor/Inc_hall_1____/alarm_t1/config",
       {R"("default_entity_id":"binary_sensor.inc_hall_1_alarm_t1")"},
       {"expire_after", "suggested_display_precision", "entity_category"}},
      {"homeassistant/binary_sensor/Inc_hall_1____/alarm_t2/config", {}, {"expire_after"}},
      {"homeassistant/binary_sensor/Inc_hall_1____/alarm_hm/config", {}, {"expire_after"}},
      // The no-data alarm stays what it was: set by the watchdog, never expiring.
      {"homeassistant/binary_sensor/Inc_hall_1____/alarm_nodata/config",
       {R"("device_class":"problem")", R"("value_template":"{{ 'ON' if value_json.nodata else 'OFF' }}")"},
       {"expire_after"}},
      {"homeassistant/sensor/Inc_hall_1____/outputs/config",
       {R"("entity_category":"diagnostic")", R"("value_template":"{{ value_json.outputs }}")",
        R"("state_topic":"incubator/state")", R"("expire_after":180)"},
       {"device_class", "unit_of_measurement", "state_class"}},
      {"homeassistant/sensor/Inc_hall_1____/status/config",
       {R"("entity_category":"diagnostic")", "value_json.status | join(', ')"},
       {"device_class", "unit_of_measurement"}},
      {"homeassistant/sensor/Inc_hall_1____/last_reading/config",
       {R"("entity_category":"diagnostic")", R"("device_class":"timestamp")",
        R"("value_template":"{{ value_json.time }}")"},
       {"expire_after", "unit_of_measurement", "state_class"}},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].topic);
    EXPECT_EQ(messages[i].topic, want[i].topic);
    for (const char* key : want[i].has) EXPECT_NE(messages[i].payload.find(key), std::string::npos) << key;
    for (const char* key : want[i].lacks) EXPECT_EQ(messages[i].payload.find(key), std::string::npos) << key;
  }
}

TEST(MqttPayloads, UtcOffsetOfTheComputersZone) {
  // Whatever zone the machine runs in, the offset is whole minutes within a day.
  const int offset = localUtcOffsetSeconds({2026, 12, 15, 14, 3, 7});
  // The message writes an offset as hours and minutes, so odd seconds could not be shown.
  EXPECT_EQ(offset % 60, 0);
  EXPECT_LT(std::abs(offset), 86400);
}

#ifndef _WIN32
// The process runs in another time zone while it lives (TZ, as a user's session sets it).
class InTimeZone {
 public:
  // Sets the zone for the whole process, all threads included. tzset makes the C library take up
  // the new TZ.
  explicit InTimeZone(const char* zone) {
    // Copied at once, because the pointer getenv returns may not outlive the setenv that follows.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~InTimeZone() {
    // A TZ that was not set is removed again rather than set to an empty text, which the C library
    // treats differently.
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all.
  std::optional<std::string> old_;
};

// `offset` is one the zone has at that local time: the instant it names shows that very local
// time on the zone's clock. True for both offsets of an hour a clock change repeats.
bool offsetFits(const LocalDateTime& t, int offset) {
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0.
  fields.tm_year = t.year - 1900;
  fields.tm_mon = t.month - 1;
  fields.tm_mday = t.day;
  fields.tm_hour = t.hour;
  fields.tm_min = t.minute;
  fields.tm_sec = t.second;
  // timegm reads the fields as if they were UTC; taking off the offset gives the real instant.
  // Berlin, 29.3.2026 03:00 with 7200 gives 01:00 UTC, which the clock shows as 03:00. With 3600
  // it would be 02:00 UTC, shown as 04:00, so that offset does not fit.
  const std::time_t instant = ::timegm(&fields) - offset;
  std::tm local{};
  ::localtime_r(&instant, &local);
  // For a local time the clock skipped, the conversion lands on another hour whatever the offset,
  // so the result is false.
  return local.tm_year == t.year - 1900 && local.tm_mon == t.month - 1 && local.tm_mday == t.day &&
         local.tm_hour == t.hour && local.tm_min == t.minute && local.tm_sec == t.second;
}
#endif

struct ClockChangeCase {
  const char* name;
  const char* zone;
  LocalDateTime day;  // the day of the change, at 02:00 or 03:00
  // Both probe times exist on each of these days and lie on either side of the change.
  int before, after;  // offsets at 00:30 and at 03:00 (seconds east of UTC)
};

// Just the date is used; the test sets its own times of day. The cases cover the clock going
// forward and back, both as a seasonal change and as a lasting shift of the zone.
const ClockChangeCase kClockChanges[] = {
    {"BerlinSummerTime2026", "Europe/Berlin", {2026, 3, 29}, 3600, 7200},
    {"BerlinWinterTime2026", "Europe/Berlin", {2026, 10, 25}, 7200, 3600},
    // Moscow's last summer time that stayed (+04 for good) and its return to +03.
    {"MoscowKeepsSummerTime2011", "Europe/Moscow", {2011, 3, 27}, 3 * 3600, 4 * 3600},
    {"MoscowBackToPlus3In2014", "Europe/Moscow", {2014, 10, 26}, 4 * 3600, 3 * 3600},
};

class ClockChange : public ::testing::TestWithParam<ClockChangeCase> {};

// Every minute of the day of a clock change gets an offset the zone has at that time, though
// the system is asked once per hour, and the readings' JSON shows the offsets either side.
TEST_P(ClockChange, CachedOffsetFitsEveryMinuteOfTheDay) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows reads no IANA zone name from TZ";
#else
  const ClockChangeCase& c = GetParam();
  const InTimeZone zone(c.zone);
  // Static, so that the lambda can count without a capture.
  static int asked = 0;
  // The static outlives one case, so each parameter has to start it from zero.
  asked = 0;
  UtcOffsetCache cache([](const LocalDateTime& t) {
    ++asked;
    return systemUtcOffsetSeconds(t);
  });
  // The clock hours that had at least one existing minute, which is how often the system may be
  // asked.
  std::set<int> hours;
  for (int minute = 0; minute < 24 * 60; ++minute) {
    const LocalDateTime t{c.day.year, c.day.month, c.day.day, minute / 60, minute % 60, 30};
    // In Berlin on 29.3.2026 the times 02:00 to 02:59 do not exist. They are skipped before the
    // cache is asked, so they add neither a question nor an hour.
    if (!offsetFits(t, systemUtcOffsetSeconds(t))) continue;  // a time the clock skipped has none
    const int cached = cache.offset(t);
    // Checks that the cached offset is possible rather than equal to the system's answer: in a
    // repeated hour both offsets are right, and the cache may hold the other one.
    EXPECT_TRUE(offsetFits(t, cached)) << t.hour << ":" << t.minute << " " << cached;
    hours.insert(t.hour);
  }
  // 23 on a day with a skipped hour. On a day with a repeated one it is 24, since both passes
  // share the same clock hour.
  EXPECT_EQ(asked, static_cast<int>(hours.size()));  // once per hour

  const auto line = [&](int hour, int minute) {
    const LocalDateTime t{c.day.year, c.day.month, c.day.day, hour, minute, 0};
    const test::SampleReading r({.t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55}, t);
    // Uses the offset function of the running program here, not the counting cache above.
    return readingJson(r.values, r.at, r.line, &localUtcOffsetSeconds);
  };
  // Keeps the closing quote of the JSON string, so the match is bound to the end of the time
  // value: 7200 gives +02:00 followed by the quote.
  const auto iso = [](int offset) {
    const auto twoDigits = [](int v) {
      return std::string(1, static_cast<char>('0' + v / 10)) + char('0' + v % 10);
    };
    return std::string(offset < 0 ? "-" : "+") + twoDigits(std::abs(offset) / 3600) + ":" +
           twoDigits(std::abs(offset) % 3600 / 60) + "\"";
  };
  EXPECT_NE(line(0, 30).find(iso(c.before)), std::string::npos) << line(0, 30);
  EXPECT_NE(line(3, 0).find(iso(c.after)), std::string::npos) << line(3, 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(Zones, ClockChange, ::testing::ValuesIn(kClockChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- configuration ----

MqttConfig configFrom(std::string_view ini) {
  // The second argument ends up in the default client id, here as incubator-barn.
  return readMqttConfig(IniReader(IniDocument::parse(ini)), "barn");
}

TEST(MqttConfig, DefaultsWithoutTheSection) {
  const MqttConfig c = configFrom("[ComPort1]\r\nPort=COM1\r\n");
  // Without a Host there is no publishing, whatever the other keys say.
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

// Section and key names are written here in mixed case on purpose. The name's bytes are
// Windows-1251 and must come out as UTF-8.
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

// A key that is present but blank counts as missing, so the client does not connect with an empty
// id.
TEST(MqttConfig, EmptyClientIdTakesTheDefault) {
  EXPECT_EQ(configFrom("[Mqtt]\r\nHost=b\r\nClientId=\r\n").ClientId, "incubator-barn");
}

// Naming a CA file turns TLS on and moves the default port from 1883 to 8883. A port written in
// the file wins, even when it equals the plain default.
TEST(MqttConfig, TlsTakesItsOwnDefaultPort) {
  EXPECT_EQ(configFrom("[Mqtt]\r\nHost=b\r\nCAFile=ca.pem\r\n").Port, 8883);
  EXPECT_EQ(configFrom("[Mqtt]\r\nHost=b\r\nCAFile=ca.pem\r\nPort=1883\r\n").Port, 1883);
}

struct OptionCase {
  const char* name;
  const char* option;
  bool ok;
  // Host and port expected afterwards, also when the option is refused.
  const char* host;
  int port;
};

// More than one colon without brackets means a bare IPv6 address: fe80::1 is all host, and its
// last part must not be taken for port 1. Ports run from 1 to 65535.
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
  // Values no case asks for: they show that a refused option leaves the configuration untouched,
  // and that a host alone keeps the port already set.
  config.Host = "old";
  config.Port = 1999;
  const Status applied = applyMqttOption(config, c.option);
  const std::string& error = applied.error();
  EXPECT_EQ(applied.ok(), c.ok);
  // An error text is there exactly when the option was refused.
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
  // An IPv6 address gets its brackets back, or its last group and the port would run together.
  c.Host = "::1";
  c.Port = 8883;
  EXPECT_EQ(c.brokerName(), "[::1]:8883");
}

TEST(MqttConfig, PasswordIsTheFirstLineOfItsFile) {
  test::TempDir dir;
  const auto read = [&](const char* name) {
    const auto password = readPasswordFile((dir.path() / name).string());
    // Folds a failure into the returned text, so one comparison covers success and error.
    return password ? *password : "failure: " + password.error();
  };
  // The line ends before the CR as well as the LF, while spaces inside the password stay.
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
  // Each entry is acknowledged before the next is asked for, so the window of unacknowledged
  // entries never fills and the loop empties the outbox.
  while (auto e = box.handNext()) {
    // An alarm entry is told by its humidity flag alone; "alarm clear" means no more than that
    // this flag is off.
    sent.push_back(e->kind == OutboxEntry::Kind::Reading ? e->payload
                                                         : (e->alarm.hm ? "alarm hm" : "alarm clear"));
    // Ties the entry's serial to the message id the client gave it; the acknowledgement comes back
    // with that id.
    box.handed(e->serial, mid);
    box.acknowledged(mid++);
  }
  return sent;
}

// Readings and alarm changes share one queue, so a subscriber sees an alarm between the readings
// it fell between.
TEST(MqttOutbox, KeepsOrderAcrossReadingsAndAlarms) {
  MqttOutbox box;
  box.pushReading("r1");
  box.pushAlarm({false, false, true, false});
  box.pushReading("r2");
  box.pushAlarm({});
  EXPECT_EQ(drain(box), (std::vector<std::string>{"r1", "alarm hm", "r2", "alarm clear"}));
  EXPECT_EQ(box.size(), 0u);
}

// With room for four, the fifth and sixth entries each push out the oldest reading. The alarm is
// older than r2 but is passed over, since a lost change would leave subscribers with a wrong
// state.
TEST(MqttOutbox, FullDropsTheOldestReadingsFirstAndCountsThem) {
  MqttOutbox box(4);
  box.pushReading("r1");
  box.pushAlarm({false, false, true, false});
  box.pushReading("r2");
  box.pushReading("r3");
  box.pushReading("r4");  // r1 goes
  box.pushReading("r5");  // r2 goes, the alarm stays
  EXPECT_EQ(box.takeDropped(), 2u);
  // Taking the count resets it, so the same drops are not told twice.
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
  EXPECT_EQ(second->payload, "r3");
  // The entry goes back to its own place, ahead of r4, so a failed publish does not change the
  // order.
  box.unhand(second->serial);
  box.acknowledged(99);  // not ours
  // r1 still waits for its acknowledgement and counts towards the size, beside r3 and r4.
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
  // An acknowledgement out of turn opens no room: the window is measured from the oldest open
  // entry. Once 1 arrives both leave, 30 - 2 = 28, and new entries may go.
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
  // With no change queued the present flags are due at connection, even when all are off, so that
  // the broker holds a current state.
  EXPECT_EQ(box.takeAlarmAtConnect(), AlarmFlags{});
  EXPECT_EQ(box.takeParams(), std::nullopt);

  box.pushReading("r1");
  box.pushReading("r2");
  box.setParams("{p}");
  ASSERT_TRUE(box.takeState(line));
  // The latest reading stands for the state; r1 still goes out through the queue.
  EXPECT_EQ(line, "r2");
  EXPECT_FALSE(box.takeState(line));  // once per change
  EXPECT_EQ(box.takeParams(), "{p}");

  // A queued alarm change carries the flags itself: nothing more at connection.
  box.pushAlarm({true, false, false, false});
  box.connectionStarted();
  EXPECT_EQ(box.takeAlarmAtConnect(), std::nullopt);
  // Sending the queued change does not forget the flags: they are due again at the next
  // connection, as are the state and the parameters.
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
  // The sixth step would be 32000 and is cut to 30000, where the delay stays until a reset.
  EXPECT_EQ(delays, (std::vector<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
  b.reset();
  EXPECT_EQ(b.nextDelayMs(), 1000);
}

TEST(MqttDelivery, DroppedReadingsToldAtOnceThenEveryMinuteWhileGrowingThenTheTotal) {
  // The calls pass the number newly dropped and the time in milliseconds. The silent 5000 and
  // 15000 are still added, so the next notice says 37 + 5000 + 15000 = 20037.
  DropNotices n;  // a minute between counts
  const std::string growing = "Очередь MQTT переполнена: не опубликовано старых показаний: ";
  EXPECT_EQ(n.dropped(0, 0), std::nullopt);
  EXPECT_EQ(n.dropped(37, 1'000), growing + "37");  // the first at once
  EXPECT_EQ(n.dropped(5'000, 30'000), std::nullopt);
  EXPECT_EQ(n.dropped(15'000, 60'999), std::nullopt);
  EXPECT_EQ(n.dropped(0, 61'000), growing + "20037");   // a minute after the last count
  EXPECT_EQ(n.dropped(0, 200'000), std::nullopt);       // nothing more went: nothing to tell
  EXPECT_EQ(n.dropped(3, 200'001), growing + "20040");  // growing again after a quiet minute
  // Being connected again tells the total of the outage and clears it, so a second call has
  // nothing to say.
  EXPECT_EQ(n.connected(),
            "Связь с брокером MQTT восстановлена; за время обрыва не опубликовано старых показаний: 20040");
  EXPECT_EQ(n.connected(), std::nullopt);
  EXPECT_EQ(n.dropped(2, 200'002), growing + "2");  // the next outage counts from zero
}

// The broker is retried over and over, so repeated failures must stay quiet. A recovery is told
// only after a failure was, and it makes the next failure news again.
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
  // Takes the address of the still empty pointer, so the station can be given its observer before
  // the publisher exists.
  Forward forward{&publisher};
  Station station{{.log = &log, .clock = &clock, .observer = &forward}, NumberFormat(',')};
  // The publisher comes last because it reads from the finished station.
  PublishingRig() { publisher = std::make_unique<MqttPublisher>(station.readout(), outbox, utc); }
};

TEST(MqttPublisher, ReadingsAndLatchChangesInTheOrderTheyHappened) {
  PublishingRig rig;
  // Raising the lower limit to 60 makes the example frame's humidity of 55 an alarm.
  test::changeBands(rig.station, [](AlarmBands& b) { b.HmLow = 60; });  // humidity 55 is out of band
  rig.station.receive(test::exampleFrame());
  rig.station.receive(test::exampleFrame());  // the latch stays set: no change to tell
  rig.station.resetAlarms();
  rig.station.resetAlarms();  // nothing left to clear
  const std::vector<std::string> sent = drain(rig.outbox);
  ASSERT_EQ(rig.log.lineCount(), 2u);
  // Each reading goes out before the alarm it caused. The second frame and the second reset change
  // no latch and add no entry.
  EXPECT_EQ(sent, (std::vector<std::string>{"alarm clear", test::readingMessageOfLine(rig.log.line(0), utc),
                                            "alarm hm", test::readingMessageOfLine(rig.log.line(1), utc),
                                            "alarm clear"}));
}

TEST(MqttPublisher, NoDataLatchSetByTheWatchdogAndClearedByData) {
  PublishingRig rig;
  test::changeOptions(rig.station, [](Options& o) { o.NoDataAlarmEnabled = o.NoDataSoundEnabled = true; });
  // Clears whatever the set-up queued, so the next entry is the watchdog's.
  drain(rig.outbox);
  rig.station.noDataTick();
  // One byte is no complete frame, yet it ends the no-data alarm: the line is alive again.
  std::vector<std::uint8_t> noise{0x00};
  rig.station.receive(noise);
  MqttOutbox& box = rig.outbox;
  auto set = box.handNext();
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->alarm.nodata);
  // Handed over but not acknowledged; the window still lets the next entry out.
  box.handed(set->serial, 1);
  auto cleared = box.handNext();
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->alarm, AlarmFlags{});
}

TEST(MqttPublisher, AcceptedParameterBlockOnly) {
  PublishingRig rig;
  ControllerSimulator sim(SimOptions{});
  rig.station.receive(sim.parameterPacket());
  auto params = rig.outbox.takeParams();
  ASSERT_TRUE(params);
  // Compared with what the station now holds, so the message shows the accepted block.
  EXPECT_EQ(*params, paramsJson(rig.station.params(), NumberFormat(',')));
  auto bad = sim.parameterPacket();
  bad[10] ^= 0xFF;  // the frame's CRC no longer fits: never accepted
  rig.station.receive(bad);
  // The first block was already taken above, so an empty answer proves the damaged one queued
  // nothing.
  EXPECT_EQ(rig.outbox.takeParams(), std::nullopt);
}

}  // namespace
}  // namespace inc
