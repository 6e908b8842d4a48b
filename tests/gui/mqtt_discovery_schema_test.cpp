// The discovery messages held against Home Assistant's own rules (ha_discovery_schema.h, taken
// from its source): every key one it knows, every value one it takes. And the rules themselves
// against messages it refuses, so that a check that passes says something.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mqtt/mqtt_payloads.h"
#include "ha_discovery_schema.h"

namespace inc {
namespace {

using test::haDiscoveryProblems;

// Puts each problem on a line of its own. An empty list gives an empty string, so comparing the
// result with "" checks that there are no problems and prints all of them when there are some.
std::string joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

// The name ends up in the test's own name, where gtest takes letters, digits and underscores, and
// it must be unique within the list.
struct ConfigCase {
  const char* name;
  const char* clientId;
  const char* topic;
  const char* prefix;
};

// The second case puts a space, a dot, a slash and Cyrillic letters into the client id, a space
// into the topic, and changes the prefix. The third has a client id without a single ASCII letter.
const ConfigCase kConfigs[] = {
    {"Defaults", "incubator-barn", "incubator", "homeassistant"},
    {"CyrillicAndPunctuationInTheClientId", "Inc hall.1/инк", "farm/hall 1", "ha"},
    {"ClientIdOfLettersHomeAssistantCannotUse", "Инкубатор", "incubator", "homeassistant"},
};

class DiscoveryAgainstHomeAssistant : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(DiscoveryAgainstHomeAssistant, EveryMessageFitsItsSchema) {
  MqttConfig config;
  config.ClientId = GetParam().clientId;
  config.Topic = GetParam().topic;
  config.DiscoveryPrefix = GetParam().prefix;
  // The quotes must come out escaped and the Cyrillic intact, or the payload is no longer the JSON
  // the check reads.
  config.Name = "Цех \"Север\"";
  const auto messages = discoveryMessages(config, MqttTopics(config), "1.4.0-rc1");
  // Guards the loop below, which would pass without checking anything if the list came back empty.
  ASSERT_EQ(messages.size(), 11u);
  for (const DiscoveryMessage& m : messages) {
    SCOPED_TRACE(m.topic);
    EXPECT_EQ(joined(haDiscoveryProblems(m.topic, m.payload)), "") << m.payload;
  }
}

INSTANTIATE_TEST_SUITE_P(Configs, DiscoveryAgainstHomeAssistant, ::testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.name); });

// The payload goes to the check as it stands, without the program's own message builder, so these
// cases test the rules alone.
struct RefusedCase {
  const char* name;
  const char* topic;
  const char* payload;
  const char* problem;  // a part of the problem the check names
};

const char* const kSensorTopic = "homeassistant/sensor/inc/t1/config";
// Apart from NoStateTopic, each payload has a state_topic, so a missing one cannot be what the
// check reports. Apart from TopicWithADot, the topics are well formed, which leaves the payload as
// the cause.
const RefusedCase kRefused[] = {
    {"ObjectIdIsNoLongerKnown", kSensorTopic, R"({"state_topic":"i/state","object_id":"inc_t1"})",
     "unknown to Home Assistant's sensor: object_id"},
    {"EntityIdWithCapitalsAndDash", kSensorTopic,
     R"({"state_topic":"i/state","default_entity_id":"sensor.Inc-t1"})", "no valid entity id"},
    {"EntityIdWithDoubleUnderscore", kSensorTopic,
     R"({"state_topic":"i/state","default_entity_id":"sensor.inc__t1"})", "no valid entity id"},
    {"EntityIdOfAnotherDomain", kSensorTopic,
     R"({"state_topic":"i/state","default_entity_id":"binary_sensor.inc_t1"})", "not of domain sensor"},
    {"NegativePrecision", kSensorTopic, R"({"state_topic":"i/state","suggested_display_precision":-1})",
     "suggested_display_precision"},
    {"ExpireAfterAsText", kSensorTopic, R"({"state_topic":"i/state","expire_after":"180"})", "expire_after"},
    {"TemperatureInAWrongUnit", kSensorTopic,
     R"({"state_topic":"i/state","device_class":"temperature","unit_of_measurement":"C"})", "unit 'C'"},
    {"TimestampWithAStateClass", kSensorTopic,
     R"({"state_topic":"i/state","device_class":"timestamp","state_class":"measurement"})",
     "not allowed for device_class timestamp"},
    {"ConfigCategoryOnASensor", kSensorTopic, R"({"state_topic":"i/state","entity_category":"config"})",
     "entity_category"},
    {"OriginWithoutName", kSensorTopic, R"({"state_topic":"i/state","origin":{"sw_version":"1"}})",
     "origin without"},
    {"OriginWithAnUnknownKey", kSensorTopic,
     R"({"state_topic":"i/state","origin":{"name":"x","url":"http://x"}})", "origin key unknown: url"},
    {"DeviceWithoutIdentifiers", kSensorTopic, R"({"state_topic":"i/state","device":{"name":"x"}})",
     "device without identifiers"},
    {"NoStateTopic", kSensorTopic, R"({"name":"x"})", "missing state_topic"},
    {"UnknownBinarySensorClass", "homeassistant/binary_sensor/inc/alarm_t1/config",
     R"({"state_topic":"i/alarm","device_class":"alarm"})", "binary_sensor device_class unknown"},
    {"TopicWithADot", "homeassistant/sensor/inc.local/t1/config", R"({"state_topic":"i/state"})",
     "no discovery topic"},
};

class RefusedByHomeAssistant : public ::testing::TestWithParam<RefusedCase> {};

// Looks for the expected text anywhere in the joined problems, so further problems may stand
// beside it. A payload the check accepts gives an empty string and fails here. The expected part
// must not be empty, since an empty text is found in any string.
TEST_P(RefusedByHomeAssistant, CheckNamesTheProblem) {
  const std::string problems = joined(haDiscoveryProblems(GetParam().topic, GetParam().payload));
  EXPECT_NE(problems.find(GetParam().problem), std::string::npos) << problems;
}

INSTANTIATE_TEST_SUITE_P(Payloads, RefusedByHomeAssistant, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inc
