/*
 * Builds the JSON texts and topics by appending to strings, with no document tree in between, so
 * commas and braces are each builder's own duty. A reading passes through appendReadingValuesJson,
 * which appendReadingJson extends with status words and the line. discoveryMessages walks a
 * constant table and describes each entity to Home Assistant with templates that pick fields out
 * of the state and alarm messages; a key renamed in a builder must be renamed in the table too.
 * Time offsets come through a function pointer, so the cached and the direct lookup are
 * interchangeable.
 */
#include "core/mqtt/mqtt_payloads.h"

#include <ctime>
#include <utility>

#include "core/station/station_state.h"
#include "core/system.h"
#include "core/text/json.h"
#include "core/text/utf8.h"

namespace inc {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly two digits, the last two of v: 7 gives "07". v must not be negative, as the remainders
// would then give characters below '0'.
void append2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

void appendIsoTime(std::string& out, const LocalDateTime& t, UtcOffsetFn utcOffset) {
  out += "\"20";
  append2(out, t.year % 100);
  out += '-';
  append2(out, t.month);
  out += '-';
  append2(out, t.day);
  out += 'T';
  append2(out, t.hour);
  out += ':';
  append2(out, t.minute);
  out += ':';
  append2(out, t.second);
  // The offset is asked for the year that is written, not for t.year, so the date and its offset
  // belong together.
  const LocalDateTime inCentury{2000 + t.year % 100, t.month, t.day, t.hour, t.minute, t.second};
  const int offset = utcOffset(inCentury);
  // The sign is taken off first because append2 needs non-negative numbers: -12600 s becomes 210
  // minutes and is written "-03:30".
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  out += offset < 0 ? '-' : '+';
  append2(out, minutes / 60);
  out += ':';
  append2(out, minutes % 60);
  out += '"';
}

namespace {

void appendStatusWords(std::string& out, const Reading& r) {
  out += '[';
  bool first = true;
  // The callback gets no index, so `first` decides on the comma. A reading without status words
  // gives "[]", which the status entity's template shows as its word for none.
  forEachStatusWord(r, [&](std::string_view word) {
    if (!first) out += ',';
    appendJsonString(out, word);
    first = false;
  });
  out += ']';
}

void appendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

}  // namespace

AlarmFlags alarmFlags(const AlarmLatches& l) {
  // Filled by position: the order must stay that of AlarmFlags, since four bools swapped among
  // themselves would still compile.
  return {l.T1AlarmLatch != 0, l.T2AlarmLatch != 0, l.HmAlarmLatch != 0, l.NoDataLatch != 0};
}

int systemUtcOffsetSeconds(const LocalDateTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // Negative leaves it to mktime to find out whether summer time holds at that local time.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // A time the system cannot convert is published as if it were UTC, "+00:00".
  if (t == static_cast<std::time_t>(-1)) return 0;
  const std::tm utc = utcCalendar(t);
  // The local fields mktime normalised, minus the same instant in UTC, as days and seconds.
  const auto dayNumber = [](const std::tm& x) { return static_cast<long long>(x.tm_year) * 366 + x.tm_yday; };
  // Offsets are under a day, so the two dates are at most one day apart; across a year's end the
  // day numbers differ by more, in the same direction.
  long long days = dayNumber(tm) - dayNumber(utc);
  // Local 2026-01-01 01:00 at +3 h is 22:00 on 2025-12-31 in UTC. The day numbers are 126*366+0
  // and 125*366+364, 2 apart, cut to 1; then 86400 + (1-22)*3600 = 10800 s, the right offset.
  if (days > 1) days = 1;
  if (days < -1) days = -1;
  return static_cast<int>(days * 86400 + (tm.tm_hour - utc.tm_hour) * 3600 + (tm.tm_min - utc.tm_min) * 60 +
                          (tm.tm_sec - utc.tm_sec));
}

int UtcOffsetCache::offset(const LocalDateTime& local) {
  const LocalDateTime hour{local.year, local.month, local.day, local.hour, 0, 0};
  // The whole date is compared along with the hour, so the same hour of another day asks again.
  // known_ covers the first call, when hour_ holds no answer yet.
  if (!known_ || hour != hour_) {
    offset_ = lookUp_(local);
    hour_ = hour;
    known_ = true;
  }
  return offset_;
}

int localUtcOffsetSeconds(const LocalDateTime& local) {
  // One cache per thread needs no lock, and keeping it in here leaves a plain function that fits
  // UtcOffsetFn.
  thread_local UtcOffsetCache cache;
  return cache.offset(local);
}

std::string topicSafeId(std::string_view clientId) {
  std::string id;
  id.reserve(clientId.size());
  // Steps by character, not by byte: the first byte of a multibyte character is outside the kept
  // set and gives the one '_', and the rest are skipped. "Barn №1" becomes "Barn__1", one '_' for
  // the blank and one for the sign.
  for (std::size_t i = 0; i < clientId.size(); i = characterEnd(clientId, i)) {
    const char c = clientId[i];
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '-';
    id += keep ? c : '_';
  }
  return id;
}

std::string defaultEntityId(std::string_view component, std::string_view safeId, std::string_view object) {
  // Lower case letters and digits stay, anything else parts words with a single '_'.
  const auto entityIdChar = [](char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return (c >= 'a' && c <= 'z') || isDigit(c) ? c : '_';
  };
  std::string objectId;
  const auto append = [&](std::string_view part) {
    for (char c : part) {
      const char e = entityIdChar(c);
      // Looks at what is already in objectId, so a run of '_' is joined across parts as well:
      // "Barn-", "_" and "t1" give "barn_t1". With an empty safeId the joining "_" is dropped too,
      // leaving just the object.
      if (e == '_' && (objectId.empty() || objectId.back() == '_')) continue;  // none at the start
      objectId += e;
    }
  };
  append(safeId);
  append("_");
  append(object);
  while (!objectId.empty() && objectId.back() == '_') objectId.pop_back();
  return std::string(component) + "." + objectId;
}

MqttTopics::MqttTopics(const MqttConfig& c)
    : status(c.Topic + "/status"),
      reading(c.Topic + "/reading"),
      state(c.Topic + "/state"),
      alarm(c.Topic + "/alarm"),
      params(c.Topic + "/params") {}

void appendReadingValuesJson(std::string& out, const TakenReading& r, UtcOffsetFn utcOffset) {
  // The numbers exactly as the line writes them, with a point and the least integer digits.
  static const NumberFormat kJsonNumbers('.');
  // Must follow the line's own choice: a rounded temperature has one decimal, any other four, as
  // in 37.5 and 37.5625.
  const int tDecimals = r.values.roundTemperatures ? 1 : 4;
  out += "{\"time\":";
  appendIsoTime(out, r.at, utcOffset);
  out += ",\"t1\":";
  kJsonNumbers.appendFixed(out, r.values.t1, 1, tDecimals);
  out += ",\"t2\":";
  kJsonNumbers.appendFixed(out, r.values.t2, 1, tDecimals);
  out += ",\"t3\":";
  kJsonNumbers.appendFixed(out, r.values.t3, 1, 1);
  out += ",\"hm\":";
  out += std::to_string(r.values.hm);
  out += ",\"outputs\":\"";
  const auto outs = outText(r.values.outputs);
  // Goes in without escaping, so outText must yield no quote, backslash or control character.
  out.append(outs.data(), outs.size());
  out += "\"}";
}

void appendReadingJson(std::string& out, const TakenReading& r, UtcOffsetFn utcOffset) {
  appendReadingValuesJson(out, r, utcOffset);
  out.pop_back();  // the values' closing brace: two more fields follow
  out += ",\"status\":";
  appendStatusWords(out, r.values);
  out += ",\"line\":";
  appendJsonString(out, r.line);
  out += '}';
}

// The values are bare true and false because the discovery templates test them with `if`; a quoted
// "false" would be a non-empty string and count as true.
void appendAlarmJson(std::string& out, AlarmFlags f) {
  out += "{\"t1\":";
  appendBool(out, f.t1);
  out += ",\"t2\":";
  appendBool(out, f.t2);
  out += ",\"hm\":";
  appendBool(out, f.hm);
  out += ",\"nodata\":";
  appendBool(out, f.nodata);
  out += '}';
}

std::string paramsJson(const ControllerParams& params, const NumberFormat& fmt) {
  // One text for each entry of kParamRows, in the same order, is required: the loop below pairs
  // them by index. The values are JSON strings, so a decimal comma from fmt does no harm.
  const std::vector<std::string> texts = paramTexts(params, fmt);
  std::string out = "{\"read\":";
  appendJsonString(out, params.Lread);
  out += ",\"rows\":[";
  for (std::size_t i = 0; i < kParamRows.size(); ++i) {
    if (i != 0) out += ',';
    out += "{\"name\":";
    appendJsonString(out, kParamRows[i].caption);
    out += ",\"value\":";
    appendJsonString(out, texts[i]);
    out += '}';
  }
  out += "]}";
  return out;
}

namespace {

// What one discovered entity is, beyond what all share.
struct DiscoveredEntity {
  // Also decides the source: "binary_sensor" reads the alarm topic, anything else the state topic.
  const char* component;
  // Part of the unique id, the entity id and the config topic, so another text here makes Home
  // Assistant see a new entity.
  const char* object;
  const char* name;
  const char* deviceClass;  // nullptr: none
  const char* unit;         // nullptr: none
  // Runs in Home Assistant on the JSON of the entity's topic; the keys after value_json must be
  // ones that message has.
  const char* valueTemplate;
  bool measurement;  // state_class measurement
  int precision;     // suggested_display_precision; -1: none
  bool expires;      // unavailable when the latest reading is older than kDiscoveryExpireAfterSeconds
  bool diagnostic;   // entity_category diagnostic
};

// The four values and the alarm flags as the contract names them, then the diagnostics of the
// latest reading. The time of the last reading never expires: it is what tells how old it is.
constexpr DiscoveredEntity kDiscoveredEntities[] = {
    {"sensor", "t1", "Температура T1", "temperature", "°C", "{{ value_json.t1 }}", true, 1, true, false},
    {"sensor", "t2", "Температура T2", "temperature", "°C", "{{ value_json.t2 }}", true, 1, true, false},
    {"sensor", "t3", "Температура T3", "temperature", "°C", "{{ value_json.t3 }}", true, 1, true, false},
    {"sensor", "hm", "Влажность", "humidity", "%", "{{ value_json.hm }}", true, 0, true, false},
    {"binary_sensor", "alarm_t1", "Тревога T1", "problem", nullptr, "{{ 'ON' if value_json.t1 else 'OFF' }}",
     false, -1, false, false},
    {"binary_sensor", "alarm_t2", "Тревога T2", "problem", nullptr, "{{ 'ON' if value_json.t2 else 'OFF' }}",
     false, -1, false, false},
    {"binary_sensor", "alarm_hm", "Тревога влажности", "problem", nullptr,
     "{{ 'ON' if value_json.hm else 'OFF' }}", false, -1, false, false},
    {"binary_sensor", "alarm_nodata", "Нет данных", "problem", nullptr,
     "{{ 'ON' if value_json.nodata else 'OFF' }}", false, -1, false, false},
    {"sensor", "outputs", "Выходы", nullptr, nullptr, "{{ value_json.outputs }}", false, -1, true, true},
    {"sensor", "status", "Состояние", nullptr, nullptr,
     "{{ value_json.status | join(', ') if value_json.status else 'нет' }}", false, -1, true, true},
    {"sensor", "last_reading", "Последнее показание", "timestamp", nullptr, "{{ value_json.time }}", false,
     -1, false, true},
};

// Puts the comma in front, so it can only follow an earlier field. The key is not escaped.
void appendKey(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

// The device block and the origin block, the same in every message.
std::string deviceAndOrigin(const MqttConfig& config, std::string_view safeId, std::string_view swVersion) {
  // A fragment without outer braces, to be set inside each payload. The shared identifier is what
  // lets Home Assistant gather the entities under one device.
  std::string out = "\"device\":{\"identifiers\":[";
  appendJsonString(out, safeId);
  out += "],\"name\":";
  appendJsonString(out, config.Name);
  out += ",\"manufacturer\":";
  appendJsonString(out, kDiscoveryManufacturer);
  out += ",\"model\":\"incubator\",\"sw_version\":";
  appendJsonString(out, swVersion);
  // The program has no support address of its own: the origin names it and its version only.
  out += "},\"origin\":{\"name\":\"incubator\",\"sw_version\":";
  appendJsonString(out, swVersion);
  out += '}';
  return out;
}

std::string discoveryPayload(const DiscoveredEntity& e, std::string_view safeId, const MqttTopics& topics,
                             std::string_view deviceAndOriginBlocks) {
  const bool alarm = std::string_view(e.component) == "binary_sensor";
  std::string p = "{\"name\":";
  appendJsonString(p, e.name);
  appendKey(p, "unique_id");
  // Uses safeId as it is, while the entity id below is lowered and tidied: "Barn__1" gives
  // "Barn__1_t1" here and "sensor.barn_1_t1" there.
  appendJsonString(p, std::string(safeId) + "_" + e.object);
  appendKey(p, "default_entity_id");
  appendJsonString(p, defaultEntityId(e.component, safeId, e.object));
  if (e.deviceClass != nullptr) {
    appendKey(p, "device_class");
    appendJsonString(p, e.deviceClass);
  }
  appendKey(p, "state_topic");
  appendJsonString(p, alarm ? topics.alarm : topics.state);
  appendKey(p, "value_template");
  appendJsonString(p, e.valueTemplate);
  if (e.unit != nullptr) {
    appendKey(p, "unit_of_measurement");
    appendJsonString(p, e.unit);
  }
  if (e.measurement) p += ",\"state_class\":\"measurement\"";
  // Zero is a real precision (humidity has it) and must be written; only the negative value leaves
  // the key out.
  if (e.precision >= 0) {
    appendKey(p, "suggested_display_precision");
    p += std::to_string(e.precision);
  }
  if (e.expires) {
    appendKey(p, "expire_after");
    p += std::to_string(kDiscoveryExpireAfterSeconds);
  }
  if (e.diagnostic) p += ",\"entity_category\":\"diagnostic\"";
  // These two texts must match what the alarm templates produce, as Home Assistant compares the
  // template's result with them.
  if (alarm) p += ",\"payload_on\":\"ON\",\"payload_off\":\"OFF\"";
  appendKey(p, "availability_topic");
  appendJsonString(p, topics.status);
  // Ends in a comma because the shared fragment that follows starts straight with a key.
  p += ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\",";
  p += deviceAndOriginBlocks;
  p += '}';
  return p;
}

}  // namespace

std::vector<DiscoveryMessage> discoveryMessages(const MqttConfig& config, const MqttTopics& topics,
                                                std::string_view swVersion) {
  // The same safe id goes into topics, unique ids and the device block, so a changed ClientId
  // announces a new device with new entities.
  const std::string id = topicSafeId(config.ClientId);
  const std::string shared = deviceAndOrigin(config, id, swVersion);
  std::vector<DiscoveryMessage> messages;
  messages.reserve(std::size(kDiscoveredEntities));
  for (const DiscoveredEntity& e : kDiscoveredEntities) {
    // With the default prefix and the ClientId "incubator-barn", the first topic is
    // "homeassistant/sensor/incubator-barn/t1/config".
    messages.push_back({config.DiscoveryPrefix + "/" + e.component + "/" + id + "/" + e.object + "/config",
                        discoveryPayload(e, id, topics, shared)});
  }
  return messages;
}

}  // namespace inc
