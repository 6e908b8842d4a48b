#pragma once
// One reading as a line of text, and the extractors that read a line back. Every part of the
// program reads reading lines through these extractors only.
//
// T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/number_format.h"

namespace inc {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

// "dd.mm.yy", "hh:mm:ss" (reading lines) and "yyyy-mm-dd" (file names).
std::string formatDate(const LocalDateTime& t);
std::string formatTime(const LocalDateTime& t);
std::string formatIsoDate(const LocalDateTime& t);

// Status bits of a telemetry packet (payload byte 0).
enum StatusBit : std::uint8_t {
  kEmergencyCooling = 1u << 0,
  kCooling = 1u << 1,
  kVentilation = 1u << 2,
  kHumidityReduction = 1u << 3,
  kAlarm = 1u << 4,
};

struct Reading {
  double t1 = 0, t2 = 0, t3 = 0;  // °C
  int hm = 0;                     // per cent, 0..255
  std::uint8_t outputs = 0;       // bit k-1 = output k
  std::uint8_t status = 0;        // StatusBit
  bool roundTemperatures = true;  // T1/T2 as "00.0" when on, "00.0000" when off
};

// Eight characters: digit k when output k is on, '_' when off.
std::array<char, 8> outText(std::uint8_t outputs);
bool traysMoving(std::uint8_t outputs);  // output 5 or 6

// The status words a reading's line carries after its time, in their fixed order (each glued to
// what comes before by '_'): `f(word)` for each word the reading has.
template <class F>
void forEachStatusWord(const Reading& r, F&& f) {
  if (r.status & kCooling) f("Охлаждение");
  if (r.status & kVentilation) f("Проветривание");
  if (r.status & kHumidityReduction) f("СнижениеВлажности");
  if (r.status & kEmergencyCooling) f("Авар.Охлаждение");
  if (traysMoving(r.outputs)) f("Лотки");
  if (r.status & kAlarm) f("АВАРИЯ!");
}

// Builds the reading line into `out` (cleared first).
void buildReadingLine(std::string& out, const Reading& r, const LocalDateTime& at, const NumberFormat& fmt);

// The extractors. They accept any text and never fail; a line without the field gives
// whatever text the field rule leaves (see the .cpp).
std::string get_T1(std::string_view line);
std::string get_T2(std::string_view line);
std::string get_T3(std::string_view line);
std::string get_HM(std::string_view line);
std::string get_outs(std::string_view line);
std::string get_date(std::string_view line);
std::string get_time(std::string_view line);
bool get_N(std::string_view line);      // output 2 (water heating) on
bool get_HmOut(std::string_view line);  // output 4 (humidifying) on

// The same fields without copying, for bulk work (Open, analysis, export).
std::string_view equalsField(std::string_view line, int n);
std::string_view blankField(std::string_view line, int n);
std::string_view outsField(std::string_view line);

// The number fields of a line in one pass: exactly equalsField(line, 1..4) and outsField(line).
struct ReadingFields {
  std::string_view t1, t2, t3, hm, outs;
};
ReadingFields readingFields(std::string_view line);

// Output k (1..8) is on in an OUT text when its character k is the digit k; a text too short
// to have character k says off.
bool outputOn(std::string_view outs, int k);

}  // namespace inc
