#include "core/log/reading_line.h"

#include <cstdio>

namespace inc {
namespace {

void append2(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

// Drops everything up to and including the first `c`; nothing when there is none.
std::string_view afterFirst(std::string_view s, char c) {
  const auto pos = s.find(c);
  return pos == std::string_view::npos ? s : s.substr(pos + 1);
}

// Keeps everything before the first blank; all of it when there is none.
std::string_view beforeBlank(std::string_view s) {
  const auto pos = s.find(' ');
  return pos == std::string_view::npos ? s : s.substr(0, pos);
}

std::string withDecimalComma(std::string_view s) {
  std::string r(s);
  const auto pos = r.find('.');
  if (pos != std::string::npos) r[pos] = ',';
  return r;
}

}  // namespace

std::string formatDate(const LocalDateTime& t) {
  std::string s;
  append2(s, t.day);
  s += '.';
  append2(s, t.month);
  s += '.';
  append2(s, t.year % 100);
  return s;
}

std::string formatTime(const LocalDateTime& t) {
  std::string s;
  append2(s, t.hour);
  s += ':';
  append2(s, t.minute);
  s += ':';
  append2(s, t.second);
  return s;
}

std::string formatIsoDate(const LocalDateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
  return buf;
}

std::array<char, 8> outText(std::uint8_t outputs) {
  std::array<char, 8> o{};
  for (int k = 0; k < 8; ++k) o[k] = (outputs & (1u << k)) ? static_cast<char>('1' + k) : '_';
  return o;
}

bool traysMoving(std::uint8_t outputs) { return (outputs & 0x30) != 0; }

void buildReadingLine(std::string& out, const Reading& r, const LocalDateTime& at,
                      const NumberFormat& fmt) {
  const int tDecimals = r.roundTemperatures ? 1 : 4;
  out.clear();
  out.reserve(128);
  out += "T1=";
  fmt.appendFixed(out, r.t1, 2, tDecimals);
  out += "  T2=";
  fmt.appendFixed(out, r.t2, 2, tDecimals);
  out += "  T3=";
  fmt.appendFixed(out, r.t3, 2, 1);
  out += "  HM=";
  out += std::to_string(r.hm);
  out += "  OUT=";
  const auto o = outText(r.outputs);
  out.append(o.data(), o.size());
  out += "  ";
  append2(out, at.day);
  out += '.';
  append2(out, at.month);
  out += '.';
  append2(out, at.year % 100);
  out += ' ';
  append2(out, at.hour);
  out += ':';
  append2(out, at.minute);
  out += ':';
  append2(out, at.second);
  // Fixed order, glued to the time without separators.
  if (r.status & kCooling) out += "_Охлаждение";
  if (r.status & kVentilation) out += "_Проветривание";
  if (r.status & kHumidityReduction) out += "_СнижениеВлажности";
  if (r.status & kEmergencyCooling) out += "_Авар.Охлаждение";
  if (traysMoving(r.outputs)) out += "_Лотки";
  if (r.status & kAlarm) out += "_АВАРИЯ!";
}

// Equals-field n: n times (trim, drop through the first '='), then cut at the first blank, trim.
std::string_view equalsField(std::string_view s, int n) {
  for (int i = 0; i < n; ++i) s = afterFirst(trimControl(s), '=');
  return trimControl(beforeBlank(s));
}

// Blank-field n: n times (trim, drop through the first blank), trim, cut at the first blank, trim.
std::string_view blankField(std::string_view s, int n) {
  for (int i = 0; i < n; ++i) s = afterFirst(trimControl(s), ' ');
  return trimControl(beforeBlank(trimControl(s)));
}

std::string_view outsField(std::string_view s) {
  for (int i = 0; i < 5; ++i) s = afterFirst(trimControl(s), '=');
  s = trimControl(s);
  // Eight characters, not bytes: never cut a UTF-8 sequence in two.
  std::size_t end = 0;
  for (int chars = 0; chars < 8 && end < s.size(); ++chars) {
    ++end;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  }
  return s.substr(0, end);
}

std::string get_T1(std::string_view line) { return withDecimalComma(equalsField(line, 1)); }
std::string get_T2(std::string_view line) { return withDecimalComma(equalsField(line, 2)); }
std::string get_T3(std::string_view line) { return withDecimalComma(equalsField(line, 3)); }
std::string get_HM(std::string_view line) { return std::string(equalsField(line, 4)); }
std::string get_outs(std::string_view line) { return std::string(outsField(line)); }
std::string get_date(std::string_view line) { return std::string(blankField(line, 5)); }
std::string get_time(std::string_view line) { return std::string(blankField(line, 6)); }

std::string_view nthChar(std::string_view s, int k) {
  std::size_t begin = 0;
  for (int i = 1; begin < s.size(); ++i) {
    std::size_t end = begin + 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    if (i == k) return s.substr(begin, end - begin);
    begin = end;
  }
  return {};
}

bool outputOn(std::string_view outs, int k) {
  const std::string_view c = nthChar(outs, k);
  return c.size() == 1 && c[0] == static_cast<char>('0' + k);
}

bool get_N(std::string_view line) { return outputOn(outsField(line), 2); }
bool get_HmOut(std::string_view line) { return outputOn(outsField(line), 4); }

}  // namespace inc
