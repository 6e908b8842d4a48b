#include "core/config/setting_keys.h"

#include <algorithm>
#include <type_traits>

namespace inc {
namespace {

constexpr std::string_view kForm = kFormSection, kScrollBar = kScrollBarSection, kAlarm = kAlarmSection,
                           kComPort1 = kComPort1Section, kTemperature = kTemperatureSection,
                           kFont = kFontSection, kLogFile = kLogFileSection, kProgramm = kProgrammSection;
using W = WrittenAt;
using C = SettingsFormControls;
constexpr auto kDefault = SettingKey::Outside::Default;

#define F INC_SETTING_FIELD
constexpr SettingKey kKeys[] = {
    // The closing sequence, after the serial keys and before the controller parameter block.
    {kForm, "Top", F(Form.Top), W::Closing},
    {kForm, "Left", F(Form.Left), W::Closing},
    {kForm, "Width", F(Form.Width), W::ClosingNormalWindow, {}, {}, FormSettings::kMinWidth},
    {kForm, "Height", F(Form.Height), W::ClosingNormalWindow, {}, {}, FormSettings::kMinHeight},
    {kForm, "ChBoxGrafNagrev", F(Form.ChBoxGrafNagrev), W::Closing},
    {kForm, "InitMax", F(Form.InitMax), W::Closing},
    {kScrollBar, "GainY", F(ScrollBar.GainY), W::Closing, {}, {}, 0, ScrollBarSettings::kGainYMax},
    {kScrollBar, "PosY", F(ScrollBar.PosY), W::Closing, {}, {}, 0, ScrollBarSettings::kPosYMax},
    {kScrollBar, "XScale", F(ScrollBar.XScale), W::Closing, {}, {}, 0, ScrollBarSettings::kXScaleMax},
    {kAlarm, "T1_HI", F(Alarm.T1_HI), W::Closing, &AlarmBands::T1High},
    {kAlarm, "T1_LOW", F(Alarm.T1_LOW), W::Closing, &AlarmBands::T1Low},
    {kAlarm, "T2_HI", F(Alarm.T2_HI), W::Closing, &AlarmBands::T2High},
    {kAlarm, "T2_LOW", F(Alarm.T2_LOW), W::Closing, &AlarmBands::T2Low},
    {kAlarm, "T3_HI", F(Alarm.T3_HI), W::Closing, &AlarmBands::HmHigh},
    {kAlarm, "T3_LOW", F(Alarm.T3_LOW), W::Closing, &AlarmBands::HmLow},
    {kAlarm, "Sound", F(Alarm.Sound), W::Closing, &Options::AlarmSoundName},
    {kScrollBar, "OfsetNagreCurve", F(ScrollBar.OfsetNagreCurve), W::Closing},
    {kScrollBar, "HeightNagreCurve", F(ScrollBar.HeightNagreCurve), W::Closing},

    // The settings dialog's "Да", each with the control that shows it there.
    // clang-format off
    {kComPort1, "OpenStart", F(ComPort1.OpenStart), W::Dialog, {},
     {&C::ChBoxOpenComStart, "ChBoxOpenComStart"}},
    {kComPort1, "SignalOffData", F(ComPort1.SignalOffData), W::Dialog, &Options::NoDataAlarmEnabled,
     {&C::ChBoxSignalOffData, "ChBoxSignalOffData"}},
    {kComPort1, "SignalOffDataSound", F(ComPort1.SignalOffDataSound), W::Dialog, &Options::NoDataSoundEnabled,
     {&C::SignalOffDataSound, "SignalOffDataSound"}},
    {kForm, "StartInTrey", F(Form.StartInTrey), W::Dialog, {},
     {&C::ChBoxStartInTrey, "ChBoxStartInTrey"}},
    {kForm, "MinToTrey", F(Form.MinToTrey), W::Dialog, {},
     {&C::ChBoxMinToTrey, "ChBoxMinToTrey"}},
    // The station takes it by setTimeSound (0: the sound is not repeated).
    {kAlarm, "TimeSound", F(Alarm.TimeSound), W::Dialog, {},
     {&C::UpDown1, "EditTimSound", C::kSoundSecondsMin, C::kSoundSecondsMax}, 0, kLongestSoundSeconds, kDefault},
    {kLogFile, "Time", F(LogFile.Time), W::Dialog, &Options::SaveIntervalMinutes,
     {&C::UpDwTimeSaveFile, "Edit2", C::kMinutesMin, C::kMinutesMax}, 0, kLongestSaveMinutes, kDefault},
    {kAlarm, "T1_enable", F(Alarm.T1_enable), W::Dialog, &Options::T1AlarmEnabled,
     {&C::ChBoxT1_en, "ChBoxT1_en"}},
    {kAlarm, "T2_enable", F(Alarm.T2_enable), W::Dialog, &Options::T2AlarmEnabled,
     {&C::ChBoxT2_en, "ChBoxT2_en"}},
    {kAlarm, "HM_enable", F(Alarm.HM_enable), W::Dialog, &Options::HmAlarmEnabled,
     {&C::ChBoxHM_en, "ChBoxHM_en"}},
    {kTemperature, "Okruglenie", F(Temperature.Okruglenie), W::Dialog, &Options::RoundTemperatures,
     {&C::ChBxOkruglenie, "ChBxOkruglenie"}},
    {kTemperature, "ShowWindow", F(Temperature.ShowWindow), W::Dialog, &Options::FloatingWindowEnabled,
     {&C::ChBoxShowWinTemper, "ChBoxShowWinTemper"}},
    {kProgramm, "SHT10", F(Programm.SHT10), W::Dialog, {},
     {&C::ChBoxVerSHT10, "ChBoxVerSHT10"}},
    // clang-format on

    // Written the moment they are chosen.
    {kColorSection, colorKey(ColorTarget::T1), F(Color.T1), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::T2), F(Color.T2), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::T3), F(Color.T3), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::HM), F(Color.HM), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::Nagrev), F(Color.Nagrev), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::Fon), F(Color.Fon), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::Gird), F(Color.Gird), W::ColorChosen},
    {kFont, "Name", F(Font.Name), W::LogFontChosen},
    {kFont, "Size", F(Font.Size), W::LogFontChosen, {}, {}, 1, INT_MAX, kDefault},
    {kFont, "NameLog", F(Font.NameLog), W::AnalysisFontChosen},
    {kFont, "SizeLog", F(Font.SizeLog), W::AnalysisFontChosen, {}, {}, 1, INT_MAX, kDefault},
};
#undef F

// Calls use(field, place) when `places` names a member `place` of Holder of the key's own type.
template <typename Holder, typename Places, typename Use>
void whereItLives(const SettingKey& k, const Places& places, Use use) {
  std::visit(
      [&](auto field, auto place) {
        using Value = std::remove_cvref_t<decltype(field(std::declval<const Settings&>()))>;
        if constexpr (std::is_same_v<decltype(place), Value Holder::*>) use(field, place);
      },
      k.field, places);
}

template <typename Holder>
void applyTo(const Settings& settings, Holder& holder, bool (*wanted)(const SettingKey&)) {
  for (const SettingKey& k : kKeys)
    if (wanted(k))
      whereItLives<Holder>(k, k.inStation, [&](auto field, auto place) { holder.*place = field(settings); });
}

bool everyKey(const SettingKey&) { return true; }
bool dialogKey(const SettingKey& k) { return k.written == WrittenAt::Dialog; }

template <typename Holder>
void collectWrittenAtClose(const Holder& holder, Settings& settings) {
  for (const SettingKey& k : kKeys)
    if (k.written == WrittenAt::Closing)
      whereItLives<Holder>(k, k.inStation, [&](auto field, auto place) { field(settings) = holder.*place; });
}

// A number field holds only its up-down's range.
template <typename Value>
Value heldInControl(const DialogControl& control, Value value) {
  if constexpr (std::is_same_v<Value, int>) return std::clamp(value, control.min, control.max);
  else return value;
}

}  // namespace

std::span<const SettingKey> settingKeys() { return kKeys; }

Options::Options() { applyToOptions(Settings{}, *this); }

SettingsFormControls::SettingsFormControls() { showInControls(Settings{}, *this); }

void applyToOptions(const Settings& settings, Options& options) { applyTo(settings, options, everyKey); }

void applyDialogOptions(const Settings& settings, Options& options) { applyTo(settings, options, dialogKey); }

void applyToBands(const Settings& settings, AlarmBands& bands) { applyTo(settings, bands, everyKey); }

void collectFromStation(const Options& options, const AlarmBands& bands, Settings& settings) {
  collectWrittenAtClose(options, settings);
  collectWrittenAtClose(bands, settings);
}

void showInControls(const Settings& settings, SettingsFormControls& controls) {
  for (const SettingKey& k : kKeys)
    whereItLives<SettingsFormControls>(k, k.control.state, [&](auto field, auto place) {
      controls.*place = heldInControl(k.control, field(settings));
    });
}

void takeFromControls(const SettingsFormControls& controls, Settings& settings) {
  for (const SettingKey& k : kKeys)
    whereItLives<SettingsFormControls>(k, k.control.state,
                                       [&](auto field, auto place) { field(settings) = controls.*place; });
}

}  // namespace inc
