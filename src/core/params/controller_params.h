#pragma once
// The controller's stored parameters: 24 signed 16-bit words received in a parameter packet
// (kind 54, decoded by core/link/telemetry.h), kept across runs, and the text that tells when
// they were last read. Also the parameter window's rows: which word each edit shows, by which
// rule, with which caption.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/telemetry.h"
#include "core/log/reading_line.h"
#include "core/result.h"
#include "core/text/number_format.h"

namespace inc {

struct ControllerParams {
  static constexpr std::size_t kWords = kParameterWords;
  ParameterWords words{};
  std::string Lread;  // last-read text

  // The configuration key of each word (section "Eeprom"), in the block's order.
  // clang-format off
  static constexpr std::array<std::string_view, kWords> kWordKeys = {
      "correction_ds0",      "correction_ds1",         "correction_ds2",
      "porog",               "DeltaT",                 "DeltaTGist",
      "AlarmT",              "vlagnost",               "time_lotok_pause",
      "time_lotok_on",       "TimeOnVlagnost",         "TimePauseVlagnost",
      "TimeOnProvetrivanie", "TimePauseProvetrivanie", "TimeOnOhlagdenie",
      "TimePauseOhlagdenie", "TemperatureOhlagdenie",  "VlagnostDownFan",
      "VlagnostHabor",       "TPorogNagrevVoda",       "Dht22",
      "P_Koef",              "I_Koef",                 "D_Koef"};
  // clang-format on

  // Takes the words of a parameter packet received at `now`; none: its block check failed.
  // Gives the status bar text when the words were taken, else a failure (the words keep their
  // values; Lread tells of the failed attempt either way).
  Result<std::string> take(const std::optional<ParameterWords>& received, const LocalDateTime& now);
};

// How an edit of the parameter window shows its word w.
enum class ParamRule {
  Sixteenths,       // "00.000" of w / 16 (temperatures)
  SmallSixteenths,  // "0.000" of w / 16 (sensor corrections)
  Tenths,           // w div 10, truncated toward zero (times counted in tenths of a second)
  TwoDigitPercent,  // "00%" of w
  Percent,          // w followed by "%"
  Plain,            // w
};

struct ParamRow {
  std::string_view edit;  // the edit's name
  std::size_t word;       // index of the word it shows
  ParamRule rule;
  std::string_view caption;         // the label to its right
  std::string_view hintLabel = {};  // the label that carries a hint, if any
  std::string_view hint = {};
};

// The 23 rows of the window "Eeprom", top to bottom (word 9 is kept but not shown).
extern const std::array<ParamRow, 23> kParamRows;

// The hint of the label `LbLastRead` at the window's foot.
extern const std::string_view kLastReadHint;

// The text of word w by a rule, with the chosen decimal separator.
std::string formatParam(ParamRule rule, std::int16_t w, const NumberFormat& fmt);

// The texts of the 23 edits for the words, in row order.
std::vector<std::string> paramTexts(const ControllerParams& params, const NumberFormat& fmt);

}  // namespace inc
