#pragma once
// The configuration file's settings, one row per key: its section and key; the Settings member
// it fills and the key's default; when it is written; where the running program holds it (the
// station's options or alarm bands, the main window's place or its chart), if it does; the
// settings dialog's control that shows it, if one does; and the range a read integer is held in.
// Reading, the write sequences, the copies into and out of the station and the window and the
// settings dialog's controls all go through this table. The rows are the only place the defaults
// are written: a fresh Settings, the options and the dialog's controls start from them, and a
// key the file lacks, or holds unusable, reads as its row's default.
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
#include "core/config/window_settings.h"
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

// A member of Settings, named once with its key's default (INC_SETTING_FIELD(Alarm.T1_HI, 390)),
// and reached in a mutable Settings to fill it as in a const one to read it. A text's default is
// held as a string_view, so that the table stays a constant.
template <typename T>
class SettingField {
 public:
  using Default = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;
  constexpr SettingField(T& (*fill)(Settings&), const T& (*read)(const Settings&), Default byDefault)
      : fill_(fill), read_(read), default_(byDefault) {}
  T& operator()(Settings& s) const { return fill_(s); }
  const T& operator()(const Settings& s) const { return read_(s); }
  // The value of a first start, and of a key the file lacks or holds unusable.
  T byDefault() const { return T(default_); }

 private:
  T& (*fill_)(Settings&);
  const T& (*read_)(const Settings&);
  Default default_;
};
// Two plain lambdas rather than one generic one: clang turns a generic lambda into a function
// pointer of neither kind here.
// The formatter would read the lambdas in this macro as multiplications.
// clang-format off
#define INC_SETTING_FIELD(member, byDefault)                                                   \
  ::inc::SettingField<std::remove_reference_t<decltype(std::declval<::inc::Settings&>().member)>>( \
      [](::inc::Settings& s) -> auto& { return s.member; },                                     \
      [](const ::inc::Settings& s) -> const auto& { return s.member; }, byDefault)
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
  // Where the main window holds it, if it does: its place as closing finds it, or the chart (a
  // chart's values are read through its accessors).
  std::variant<std::monostate, int WindowState::*, bool WindowState::*, bool (ChartPresenter::*)() const,
               const std::string& (ChartPresenter::*)() const, int (ChartPresenter::*)() const>
      inWindow{};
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

// The keys that live in the main window, from it into the settings at close: its place ("Width"
// and "Height" only from a window in its normal state, so that a maximised window keeps its last
// normal size) and the chart's check box, scroll bar positions and output curve texts.
void collectFromWindow(const WindowState& window, Settings& settings);
void collectFromChart(const ChartPresenter& chart, Settings& settings);

// The settings dialog's controls from the keys they show (a number field holds only its
// up-down's range), and those keys from the controls.
void showInControls(const Settings& settings, SettingsFormControls& controls);
void takeFromControls(const SettingsFormControls& controls, Settings& settings);

}  // namespace inc
