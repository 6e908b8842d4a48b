#pragma once
// The configuration file's settings, one row per key: its section and key; the Settings member
// it fills, whose initialiser is the key's default; the range a read integer is held in; when it
// is written; where the running program holds it (the station's options or alarm bands), if it
// does; and the settings dialog's control that shows it, if one does. Reading, the write
// sequences, the copies into and out of the station and the settings dialog's controls all go
// through this table, and the options and the dialog's controls start from the defaults through
// it as well. Every read passes the member's value in a fresh Settings as the default.
//
// Two groups of keys keep their own code, because their encodings are not one value per key:
// the serial component's keys of "ComPort1" (readComPortSettings, writeComPortSettings) and the
// controller parameter block in "Eeprom" (24 words cut to 16 bits, then "Lread").
#include <climits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/alarm/alarm_bands.h"
#include "core/config/settings.h"
#include "core/settings/settings_controls.h"
#include "core/station/station_state.h"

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

// A member of Settings, named once (INC_SETTING_FIELD(Alarm.T1_HI)) and reached in a mutable
// Settings to fill it as in a const one to read it.
template <typename T>
class SettingField {
 public:
  constexpr SettingField(T& (*fill)(Settings&), const T& (*read)(const Settings&))
      : fill_(fill), read_(read) {}
  T& operator()(Settings& s) const { return fill_(s); }
  const T& operator()(const Settings& s) const { return read_(s); }

 private:
  T& (*fill_)(Settings&);
  const T& (*read_)(const Settings&);
};
// Two plain lambdas rather than one generic one: clang turns a generic lambda into a function
// pointer of neither kind here.
// The formatter would read the lambdas in this macro as multiplications.
// clang-format off
#define INC_SETTING_FIELD(member)                                                              \
  ::inc::SettingField<std::remove_reference_t<decltype(std::declval<::inc::Settings&>().member)>>( \
      [](::inc::Settings& s) -> auto& { return s.member; },                                     \
      [](const ::inc::Settings& s) -> const auto& { return s.member; })
// clang-format on

// The settings dialog's control that shows a key: the member of SettingsFormControls that holds
// its state, its name in the dialog and, for a number field, the range its up-down holds.
struct DialogControl {
  std::variant<std::monostate, bool SettingsFormControls::*, int SettingsFormControls::*> state{};
  std::string_view name;
  int min = 0, max = 0;
};

struct SettingKey {
  std::string_view section;
  std::string_view key;
  std::variant<SettingField<int>, SettingField<bool>, SettingField<std::string>> field;
  WrittenAt written;
  // Where the station holds the value during the run, if it does.
  std::variant<std::monostate, bool Options::*, int Options::*, std::string Options::*, int AlarmBands::*>
      inStation{};
  // The settings dialog's control that shows it, if one does (only keys the dialog writes).
  DialogControl control{};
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

// The settings dialog's controls from the keys they show (a number field holds only its
// up-down's range), and those keys from the controls.
void showInControls(const Settings& settings, SettingsFormControls& controls);
void takeFromControls(const SettingsFormControls& controls, Settings& settings);

}  // namespace inc
