#include "core/mqtt/mqtt_payloads.h"

#include <ctime>
#include <utility>

#include "core/station.h"
#include "core/system.h"

namespace inc {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number field of a reading line ("05,0", "-12.5625", "55") as a JSON number: the point as
// decimal mark, no leading zeros. Anything else is null.
void appendJsonNumber(std::string& out, std::string_view field) {
  std::string_view digits = field;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  std::size_t intEnd = 0;
  while (intEnd < digits.size() && isDigit(digits[intEnd])) ++intEnd;
  std::string_view fraction = digits.substr(intEnd);
  bool valid = intEnd > 0;
  if (!fraction.empty()) {
    valid = valid && (fraction.front() == ',' || fraction.front() == '.') && fraction.size() > 1;
    for (char c : fraction.substr(1)) valid = valid && isDigit(c);
  }
  if (!valid) {
    out += "null";
    return;
  }
  if (negative) out += '-';
  std::size_t first = 0;
  while (first + 1 < intEnd && digits[first] == '0') ++first;
  out.append(digits.substr(first, intEnd - first));
  if (!fraction.empty()) {
    out += '.';
    out.append(fraction.substr(1));
  }
}

int twoDigits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || !isDigit(s[at]) || !isDigit(s[at + 1])) return -1;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

void append2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// The line's "dd.mm.yy" and "hh:mm:ss" as local time with its UTC offset, ISO 8601.
void appendIsoTime(std::string& out, std::string_view date, std::string_view time, UtcOffsetFn utcOffset) {
  const int day = twoDigits(date, 0), month = twoDigits(date, 3), year = twoDigits(date, 6);
  const int hour = twoDigits(time, 0), minute = twoDigits(time, 3), second = twoDigits(time, 6);
  if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) {
    out += "null";
    return;
  }
  const LocalDateTime t{2000 + year, month, day, hour, minute, second};
  out += "\"20";
  append2(out, year);
  out += '-';
  append2(out, month);
  out += '-';
  append2(out, day);
  out += 'T';
  out.append(time.substr(0, 8));
  const int offset = utcOffset(t);
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  out += offset < 0 ? '-' : '+';
  append2(out, minutes / 60);
  out += ':';
  append2(out, minutes % 60);
  out += '"';
}

// The status words glued to the time ("14:03:07_Проветривание_Лотки"), in the line's order.
void appendStatusWords(std::string& out, std::string_view timeField) {
  out += '[';
  std::string_view rest = timeField.size() > 8 ? timeField.substr(8) : std::string_view{};
  bool first = true;
  while (!rest.empty()) {
    rest.remove_prefix(rest.front() == '_' ? 1 : 0);
    const auto end = rest.find('_');
    const std::string_view word = rest.substr(0, end);
    if (!word.empty()) {
      if (!first) out += ',';
      appendJsonString(out, word);
      first = false;
    }
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  out += ']';
}

void appendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

}  // namespace

AlarmFlags alarmFlags(const AlarmLatches& l) {
  return {l.T1AlarmLatch != 0, l.T2AlarmLatch != 0, l.HmAlarmLatch != 0, l.NoDataLatch != 0};
}

int localUtcOffsetSeconds(const LocalDateTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return 0;
  const std::tm utc = utcCalendar(t);
  // The local fields mktime normalised, minus the same instant in UTC, as days and seconds.
  const auto dayNumber = [](const std::tm& x) { return static_cast<long long>(x.tm_year) * 366 + x.tm_yday; };
  // Offsets are under a day, so the two dates are at most one day apart; across a year's end the
  // day numbers differ by more, in the same direction.
  long long days = dayNumber(tm) - dayNumber(utc);
  if (days > 1) days = 1;
  if (days < -1) days = -1;
  return static_cast<int>(days * 86400 + (tm.tm_hour - utc.tm_hour) * 3600 + (tm.tm_min - utc.tm_min) * 60 +
                          (tm.tm_sec - utc.tm_sec));
}

std::string topicSafeId(std::string_view clientId) {
  std::string id(clientId);
  for (char& c : id) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return id;
}

MqttTopics::MqttTopics(const MqttConfig& c)
    : status(c.Topic + "/status"),
      reading(c.Topic + "/reading"),
      state(c.Topic + "/state"),
      alarm(c.Topic + "/alarm"),
      params(c.Topic + "/params") {}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendReadingJson(std::string& out, std::string_view line, UtcOffsetFn utcOffset) {
  out += "{\"time\":";
  appendIsoTime(out, blankField(line, 5), blankField(line, 6), utcOffset);
  out += ",\"t1\":";
  appendJsonNumber(out, equalsField(line, 1));
  out += ",\"t2\":";
  appendJsonNumber(out, equalsField(line, 2));
  out += ",\"t3\":";
  appendJsonNumber(out, equalsField(line, 3));
  out += ",\"hm\":";
  appendJsonNumber(out, equalsField(line, 4));
  out += ",\"outputs\":";
  appendJsonString(out, outsField(line));
  out += ",\"status\":";
  appendStatusWords(out, blankField(line, 6));
  out += ",\"line\":";
  appendJsonString(out, line);
  out += '}';
}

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

std::array<DiscoveryMessage, 8> discoveryMessages(const MqttConfig& config, const MqttTopics& topics,
                                                  std::string_view swVersion) {
  struct Entity {
    const char* component;
    const char* object;
    const char* name;
    const char* deviceClass;
    const char* unit;  // sensors only
    const char* field;
  };
  static constexpr Entity kEntities[8] = {
      {"sensor", "t1", "Температура T1", "temperature", "°C", "t1"},
      {"sensor", "t2", "Температура T2", "temperature", "°C", "t2"},
      {"sensor", "t3", "Температура T3", "temperature", "°C", "t3"},
      {"sensor", "hm", "Влажность", "humidity", "%", "hm"},
      {"binary_sensor", "alarm_t1", "Тревога T1", "problem", nullptr, "t1"},
      {"binary_sensor", "alarm_t2", "Тревога T2", "problem", nullptr, "t2"},
      {"binary_sensor", "alarm_hm", "Тревога влажности", "problem", nullptr, "hm"},
      {"binary_sensor", "alarm_nodata", "Нет данных", "problem", nullptr, "nodata"},
  };
  const std::string id = topicSafeId(config.ClientId);
  std::string device = "{\"identifiers\":[";
  appendJsonString(device, id);
  device += "],\"name\":";
  appendJsonString(device, config.Name);
  device += ",\"model\":\"incubator\",\"sw_version\":";
  appendJsonString(device, swVersion);
  device += '}';

  std::array<DiscoveryMessage, 8> messages;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Entity& e = kEntities[i];
    const bool sensor = e.unit != nullptr;
    DiscoveryMessage& m = messages[i];
    m.topic = config.DiscoveryPrefix + "/" + e.component + "/" + id + "/" + e.object + "/config";
    std::string& p = m.payload;
    p = "{\"name\":";
    appendJsonString(p, e.name);
    p += ",\"unique_id\":";
    appendJsonString(p, id + "_" + e.object);
    p += ",\"object_id\":";
    appendJsonString(p, id + "_" + e.object);
    p += ",\"device_class\":\"";
    p += e.deviceClass;
    p += "\",\"state_topic\":";
    appendJsonString(p, sensor ? topics.state : topics.alarm);
    p += ",\"value_template\":";
    appendJsonString(p, sensor ? std::string("{{ value_json.") + e.field + " }}"
                               : std::string("{{ 'ON' if value_json.") + e.field + " else 'OFF' }}");
    if (sensor) {
      p += ",\"unit_of_measurement\":";
      appendJsonString(p, e.unit);
      p += ",\"state_class\":\"measurement\"";
    } else {
      p += ",\"payload_on\":\"ON\",\"payload_off\":\"OFF\"";
    }
    p += ",\"availability_topic\":";
    appendJsonString(p, topics.status);
    p += ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\",\"device\":";
    p += device;
    p += '}';
  }
  return messages;
}

}  // namespace inc
