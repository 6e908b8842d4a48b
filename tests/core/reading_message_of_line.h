#pragma once
// What a reading's JSON message must say, read back from the reading's log line: the numbers as
// the line writes them (the point for the decimal mark, no leading zeros), the line's date and
// time with the zone's offset, the status words glued to the time. The program builds the
// message from the decoded values; the tests hold it against this reading of the line, so that
// the line and the message never drift apart.
#include <string>
#include <string_view>

#include "core/log/reading_line.h"
#include "core/mqtt/mqtt_payloads.h"
#include "core/text/json.h"

namespace inc::test {

namespace line_reading {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "05,0", "-12.5625", "55" as a JSON number; anything else is null.
inline void appendNumber(std::string& out, std::string_view field) {
  std::string_view digits = field;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  std::size_t intEnd = 0;
  while (intEnd < digits.size() && isDigit(digits[intEnd])) ++intEnd;
  const std::string_view fraction = digits.substr(intEnd);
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

inline int twoDigits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || !isDigit(s[at]) || !isDigit(s[at + 1])) return -1;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

inline void append2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

inline void appendIsoTime(std::string& out, std::string_view date, std::string_view time,
                          UtcOffsetFn utcOffset) {
  const int day = twoDigits(date, 0), month = twoDigits(date, 3), year = twoDigits(date, 6);
  const int hour = twoDigits(time, 0), minute = twoDigits(time, 3), second = twoDigits(time, 6);
  if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) {
    out += "null";
    return;
  }
  out += "\"20";
  append2(out, year);
  out += '-';
  append2(out, month);
  out += '-';
  append2(out, day);
  out += 'T';
  out.append(time.substr(0, 8));
  const int offset = utcOffset(LocalDateTime{2000 + year, month, day, hour, minute, second});
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  out += offset < 0 ? '-' : '+';
  append2(out, minutes / 60);
  out += ':';
  append2(out, minutes % 60);
  out += '"';
}

// "14:03:07_Проветривание_Лотки": the words after the time, in order.
inline void appendStatusWords(std::string& out, std::string_view timeField) {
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

}  // namespace line_reading

// The reading message a log line stands for (see mqtt_payloads.h for the fields).
inline std::string readingMessageOfLine(std::string_view line, UtcOffsetFn utcOffset) {
  using namespace line_reading;
  std::string out = "{\"time\":";
  appendIsoTime(out, blankField(line, 5), blankField(line, 6), utcOffset);
  out += ",\"t1\":";
  appendNumber(out, equalsField(line, 1));
  out += ",\"t2\":";
  appendNumber(out, equalsField(line, 2));
  out += ",\"t3\":";
  appendNumber(out, equalsField(line, 3));
  out += ",\"hm\":";
  appendNumber(out, equalsField(line, 4));
  out += ",\"outputs\":";
  appendJsonString(out, outsField(line));
  out += ",\"status\":";
  appendStatusWords(out, blankField(line, 6));
  out += ",\"line\":";
  appendJsonString(out, line);
  out += '}';
  return out;
}

}  // namespace inc::test
