#pragma once
// The messages the program publishes: their topics and their JSON texts (UTF-8, numbers with a
// point whatever the decimal separator). Every builder appends to a string the caller reuses.
#include <array>
#include <string>
#include <string_view>

#include "core/log/reading_line.h"
#include "core/mqtt/mqtt_config.h"
#include "core/params/controller_params.h"
#include "core/text/number_format.h"

namespace inc {

struct AlarmLatches;

// The four latches as published: set or not.
struct AlarmFlags {
  bool t1 = false, t2 = false, hm = false, nodata = false;
  bool operator==(const AlarmFlags&) const = default;
};
AlarmFlags alarmFlags(const AlarmLatches& latches);

// Seconds east of UTC of a local date and time (the computer's time zone).
int localUtcOffsetSeconds(const LocalDateTime& local);
using UtcOffsetFn = int (*)(const LocalDateTime&);

// ClientId as it may stand in topics and ids: every character outside [A-Za-z0-9_-] is '_'
// (each byte of a multi-byte character).
std::string topicSafeId(std::string_view clientId);

// The topics under the base topic.
struct MqttTopics {
  explicit MqttTopics(const MqttConfig& config);
  std::string status, reading, state, alarm, params;
};

// {"time":…,"t1":…,"t2":…,"t3":…,"hm":…,"outputs":…,"status":[…],"line":…} of one reading line;
// the time is the line's date and time with the UTC offset `utcOffset` gives for it.
void appendReadingJson(std::string& out, std::string_view line, UtcOffsetFn utcOffset);
// {"t1":false,"t2":false,"hm":true,"nodata":false}
void appendAlarmJson(std::string& out, AlarmFlags flags);
// {"read":"<Lread>","rows":[{"name":…,"value":…}, …]} with the parameter window's texts.
std::string paramsJson(const ControllerParams& params, const NumberFormat& fmt);

// One Home Assistant discovery message (topic and retained config payload).
struct DiscoveryMessage {
  std::string topic, payload;
};
// The eight of them: sensors t1, t2, t3, hm; binary sensors alarm_t1, alarm_t2, alarm_hm,
// alarm_nodata.
std::array<DiscoveryMessage, 8> discoveryMessages(const MqttConfig& config, const MqttTopics& topics,
                                                  std::string_view swVersion);

// A JSON string literal of UTF-8 text (quotes included).
void appendJsonString(std::string& out, std::string_view text);

}  // namespace inc
