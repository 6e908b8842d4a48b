#include "core/log/reading_line.h"

#include <cstdio>

#include "core/text/utf8.h"

namespace inc {
namespace {

void append2(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

// The field rules written out as plain loops: fields sit a few characters apart, where a
// library search costs more than it saves (Open walks every line of a log this way).

// Drops everything up to and including the first `c`; nothing when there is none.
std::string_view afterFirst(std::string_view s, char c) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == c) return s.substr(i + 1);
  return s;
}

// Keeps everything before the first blank; all of it when there is none.
std::string_view beforeBlank(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == ' ') return s.substr(0, i);
  return s;
}

// The steps of the field rules. One step of the equals-field walk: trim, drop through the
// first '='.
std::string_view afterNextEquals(std::string_view s) { return afterFirst(trimControl(s), '='); }
// The field at the head of what the walk left: cut at the first blank, trim.
std::string_view headField(std::string_view s) { return trimControl(beforeBlank(s)); }
// The OUT field at the head of what the walk left: trimmed, eight characters, not bytes, so
// that a UTF-8 sequence is never cut in two.
std::string_view headOuts(std::string_view s) { return firstCharacters(trimControl(s), 8); }

// Three two-digit fields with `mark` between them: "dd.mm.yy", "hh:mm:ss".
void appendTwoDigitFields(std::string& out, int a, char mark, int b, int c) {
  append2(out, a);
  out += mark;
  append2(out, b);
  out += mark;
  append2(out, c);
}

void appendDate(std::string& out, const LocalDateTime& t) {
  appendTwoDigitFields(out, t.day, '.', t.month, t.year % 100);
}
void appendTime(std::string& out, const LocalDateTime& t) {
  appendTwoDigitFields(out, t.hour, ':', t.minute, t.second);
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
  appendDate(s, t);
  return s;
}

std::string formatTime(const LocalDateTime& t) {
  std::string s;
  appendTime(s, t);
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

void buildReadingLine(std::string& out, const Reading& r, const LocalDateTime& at, const NumberFormat& fmt) {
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
  appendDate(out, at);
  out += ' ';
  appendTime(out, at);
  forEachStatusWord(r, [&out](std::string_view word) {
    out += '_';
    out += word;
  });
}

// Equals-field n: n times (trim, drop through the first '='), then cut at the first blank, trim.
std::string_view equalsField(std::string_view s, int n) {
  for (int i = 0; i < n; ++i) s = afterNextEquals(s);
  return headField(s);
}

// Blank-field n: n times (trim, drop through the first blank), trim, cut at the first blank, trim.
std::string_view blankField(std::string_view s, int n) {
  for (int i = 0; i < n; ++i) s = afterFirst(trimControl(s), ' ');
  return trimControl(beforeBlank(trimControl(s)));
}

std::string_view outsField(std::string_view s) {
  for (int i = 0; i < 5; ++i) s = afterNextEquals(s);
  return headOuts(s);
}

ReadingFields readingFields(std::string_view line) {
  // Each equals-field is the previous one's remainder with one more "=" dropped, so one walk
  // along the line yields all of them.
  ReadingFields f;
  std::string_view rest = line;
  for (std::string_view* field : {&f.t1, &f.t2, &f.t3, &f.hm}) {
    rest = afterNextEquals(rest);
    *field = headField(rest);
  }
  f.outs = headOuts(afterNextEquals(rest));
  return f;
}

std::string get_T1(std::string_view line) { return withDecimalComma(equalsField(line, 1)); }
std::string get_T2(std::string_view line) { return withDecimalComma(equalsField(line, 2)); }
std::string get_T3(std::string_view line) { return withDecimalComma(equalsField(line, 3)); }
std::string get_HM(std::string_view line) { return std::string(equalsField(line, 4)); }
std::string get_outs(std::string_view line) { return std::string(outsField(line)); }
std::string get_date(std::string_view line) { return std::string(blankField(line, 5)); }
std::string get_time(std::string_view line) { return std::string(blankField(line, 6)); }

bool outputOn(std::string_view outs, int k) {
  const std::string_view c = nthChar(outs, k);
  return c.size() == 1 && c[0] == static_cast<char>('0' + k);
}

bool get_N(std::string_view line) { return outputOn(outsField(line), 2); }
bool get_HmOut(std::string_view line) { return outputOn(outsField(line), 4); }

}  // namespace inc
