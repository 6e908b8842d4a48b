#pragma once
// The messages the program publishes: their topics and their JSON texts (UTF-8, numbers with a
// point whatever the decimal separator). Every builder appends to a string the caller reuses.
#include <string>
#include <string_view>
#include <vector>

#include "core/log/reading_line.h"
#include "core/mqtt/mqtt_config.h"
#include "core/params/controller_params.h"
#include "core/text/number_format.h"

namespace inc {

struct AlarmLatches;
struct TakenReading;

// The four latches as published: set or not.
struct AlarmFlags {
  bool t1 = false, t2 = false, hm = false, nodata = false;
  bool operator==(const AlarmFlags&) const = default;
};
AlarmFlags alarmFlags(const AlarmLatches& latches);

// Seconds east of UTC of a local date and time (the computer's time zone), asked of the system
// (mktime) every time: a good part of a reading's JSON when done for each.
int systemUtcOffsetSeconds(const LocalDateTime& local);
using UtcOffsetFn = int (*)(const LocalDateTime&);

// The offset of the local hour last asked, kept: the system is asked again only when a time of
// another hour comes. Zones change their offset at the start of a local hour (summer time and
// back, a new standard offset), so one answer holds for the whole hour; in the hour a clock
// change repeats, it is one of the two offsets that hour has, as mktime's is.
class UtcOffsetCache {
 public:
  explicit UtcOffsetCache(UtcOffsetFn lookUp = &systemUtcOffsetSeconds) : lookUp_(lookUp) {}
  int offset(const LocalDateTime& local);

 private:
  UtcOffsetFn lookUp_;
  bool known_ = false;
  LocalDateTime hour_;  // minute and second zero
  int offset_ = 0;
};

// A local time with its UTC offset, ISO 8601, in quotes ("2026-12-15T14:03:07+03:00"). The year
// is the line's two digits in this century, as the line and the day's file name it.
void appendIsoTime(std::string& out, const LocalDateTime& t, UtcOffsetFn utcOffset);

// Seconds east of UTC of a local date and time, through a cache of this thread's own (readings
// come in order, so the system is asked about once an hour).
int localUtcOffsetSeconds(const LocalDateTime& local);

// ClientId as it may stand in topics and ids: every character outside [A-Za-z0-9_-] is '_', one
// '_' for a character of several bytes (a Cyrillic letter) as for any other.
std::string topicSafeId(std::string_view clientId);

// The entity id Home Assistant is asked to give an entity, "<component>.<object id>": the object
// id is "<topic-safe ClientId>_<object>" as Home Assistant's entity ids must be, lower case, '_'
// for '-', no "__" and no '_' at either end ("sensor.incubator_barn_t1").
std::string defaultEntityId(std::string_view component, std::string_view safeId, std::string_view object);

// The topics under the base topic.
struct MqttTopics {
  explicit MqttTopics(const MqttConfig& config);
  std::string status, reading, state, alarm, params;
};

// {"time":…,"t1":…,"t2":…,"t3":…,"hm":…,"outputs":…,"status":[…],"line":…} of one reading: the
// time of decoding with the UTC offset `utcOffset` gives for it, the numbers as the line shows
// them with a point and without leading zeros.
void appendReadingJson(std::string& out, const TakenReading& reading, UtcOffsetFn utcOffset);
// The same without "status" and "line".
void appendReadingValuesJson(std::string& out, const TakenReading& reading, UtcOffsetFn utcOffset);
// {"t1":false,"t2":false,"hm":true,"nodata":false}
void appendAlarmJson(std::string& out, AlarmFlags flags);
// {"read":"<Lread>","rows":[{"name":…,"value":…}, …]} with the parameter window's texts.
std::string paramsJson(const ControllerParams& params, const NumberFormat& fmt);

// One Home Assistant discovery message (topic and retained config payload).
struct DiscoveryMessage {
  std::string topic, payload;
};
// A value that stops coming is shown unavailable after this long: readings come every few
// seconds, and the no-data watchdog speaks after 3 s of silence; a few minutes leave no doubt.
inline constexpr int kDiscoveryExpireAfterSeconds = 180;
// Who the device is said to come from, in discovery's device block.
inline constexpr std::string_view kDiscoveryManufacturer = "The incubator developers";
// The eleven of them: sensors t1, t2, t3, hm; binary sensors alarm_t1, alarm_t2, alarm_hm,
// alarm_nodata; and the diagnostics of the latest reading: sensors outputs, status and
// last_reading (its time).
std::vector<DiscoveryMessage> discoveryMessages(const MqttConfig& config, const MqttTopics& topics,
                                                std::string_view swVersion);

}  // namespace inc
