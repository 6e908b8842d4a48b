#pragma once
// The configuration file's keys in one table: section, key, encoding (the type of the Settings
// member it fills), the range a read integer is held in, when the key is written and, for a
// value the running station holds, where it lives there. Reading, the write sequences and the
// copies into and out of the station all go through this table.
//
// The default of a key is its Settings member's initialiser: every read passes the member's
// current value of a fresh Settings as the default.
//
// Two groups of keys keep their own code, because their encodings are not one value per key:
// the serial component's keys of "ComPort1" (readComPortSettings, writeComPortSettings) and the
// controller parameter block in "Eeprom" (24 words cut to 16 bits, then "Lread").
#include <climits>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/config/settings.h"
#include "core/station_state.h"

namespace inc {

// The sections of the file ("Color" is the chart's kColorSection).
inline constexpr std::string_view kFormSection = "Form", kScrollBarSection = "ScrollBar",
                                  kAlarmSection = "Alarm", kComPort1Section = "ComPort1",
                                  kTemperatureSection = "Temperature", kFontSection = "Font",
                                  kLogFileSection = "LogFile", kEepromSection = "Eeprom",
                                  kProgrammSection = "Programm";

// The moment a key is written; the table lists the keys of one moment in the order they are
// written then.
enum class WrittenAt {
  Closing,              // the closing sequence
  ClosingNormalWindow,  // the closing sequence, only when the window is in its normal state
  Dialog,               // the settings dialog's "Да"
  ColorChosen,          // one colour, when the operator picks it
  LogFontChosen,        // the reading log's font dialog
  AnalysisFontChosen,   // the analysis window's font dialog
};

// A Settings member, by a function that names it: INC_SETTING_FIELD(Alarm.T1_HI).
template <typename T>
using SettingField = T& (*)(Settings&);
// The formatter would read the lambda in this macro as a multiplication.
// clang-format off
#define INC_SETTING_FIELD(member) +[](Settings& s) -> auto& { return s.member; }
// clang-format on

struct SettingKey {
  std::string_view section;
  std::string_view key;
  std::variant<SettingField<int>, SettingField<bool>, SettingField<std::string>> field;
  WrittenAt written;
  // Where the station holds the value during the run, if it does.
  std::variant<std::monostate, bool Options::*, int Options::*, std::string Options::*, int AlarmBands::*>
      inStation{};
  // The integers the program can use. One read outside is held at the nearer end (a scroll bar
  // position, the window's size) or, where no end means anything, takes the default.
  enum class Outside { NearestEnd, Default };
  int min = INT_MIN, max = INT_MAX;
  Outside outside = Outside::NearestEnd;
};

// The longest periodic save interval a timer holds, in minutes, and the longest time between two
// alarm sounds, in seconds (both timers count milliseconds in an int).
inline constexpr int kLongestSaveMinutes = INT_MAX / 60000;
inline constexpr int kLongestSoundSeconds = INT_MAX / 1000;

std::span<const SettingKey> settingKeys();

// The keys that live in the station's options or alarm bands, from the settings into them.
void applyToOptions(const Settings& settings, Options& options);
// Only the keys the settings dialog writes.
void applyDialogOptions(const Settings& settings, Options& options);
void applyToBands(const Settings& settings, AlarmBands& bands);
// The keys written at close that live in the station, from the station back into the settings.
void collectFromStation(const Options& options, const AlarmBands& bands, Settings& settings);

}  // namespace inc
