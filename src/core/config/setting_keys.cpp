/*
 * Holds the constant table that ties a configuration key to its Settings member, and runs the
 * copies between a Settings and the objects that use the values. Each copy is a loop over the
 * rows: whereItLives picks out the rows whose place belongs to the holder at hand and passes the
 * field and the place to a small lambda that assigns one way or the other. Values go out to the
 * options, alarm bands and dialog controls, and come back from the station, window, chart and
 * controls. The constructors of Settings, Options and SettingsFormControls run over the same rows,
 * so a new row also reaches the starting values.
 */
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
// Rows that leave this last column out hold a number at the nearer end of their range. It is given
// where an end would be a poor guess, as for a font size of 0, which becomes 8 and not 1.
constexpr auto kDefault = SettingKey::Outside::Default;
// The defaults the running program also starts from are taken from where those values live.
constexpr AlarmBands kBands{};
constexpr ColorSettings kColors{};

// F(Form.Top, 100) becomes a SettingField<int> made of two accessors for Settings::Form.Top and
// the default 100. The type comes from the member, so the default has to convert to it. The short
// name is dropped again right after the table.
#define F INC_SETTING_FIELD
// clang-format off
constexpr SettingKey kKeys[] = {
    // The closing sequence, after the serial keys and before the controller parameter block.
    {kForm, "Top", F(Form.Top, 100), W::Closing, {}, &WindowState::top},
    {kForm, "Left", F(Form.Left, 100), W::Closing, {}, &WindowState::left},
    {kForm, "Width", F(Form.Width, 584), W::ClosingNormalWindow, {}, &WindowState::width, {},
     FormSettings::kMinWidth},
    {kForm, "Height", F(Form.Height, 703), W::ClosingNormalWindow, {}, &WindowState::height, {},
     FormSettings::kMinHeight},
    {kForm, "ChBoxGrafNagrev", F(Form.ChBoxGrafNagrev, false), W::Closing, {}, &ChartPresenter::outputCurveShown},
    {kForm, "InitMax", F(Form.InitMax, false), W::Closing, {}, &WindowState::maximized},
    {kScrollBar, "GainY", F(ScrollBar.GainY, ChartPresenter::kGainYInitial), W::Closing, {},
     &ChartPresenter::gainYPosition, {}, 0, ScrollBarSettings::kGainYMax},
    {kScrollBar, "PosY", F(ScrollBar.PosY, ChartPresenter::kPosYInitial), W::Closing, {},
     &ChartPresenter::posYPosition, {}, 0, ScrollBarSettings::kPosYMax},
    {kScrollBar, "XScale", F(ScrollBar.XScale, ChartPresenter::kXScaleInitial), W::Closing, {},
     &ChartPresenter::xScalePosition, {}, 0, ScrollBarSettings::kXScaleMax},
    {kAlarm, "T1_HI", F(Alarm.T1_HI, kBands.T1High), W::Closing, &AlarmBands::T1High},
    {kAlarm, "T1_LOW", F(Alarm.T1_LOW, kBands.T1Low), W::Closing, &AlarmBands::T1Low},
    {kAlarm, "T2_HI", F(Alarm.T2_HI, kBands.T2High), W::Closing, &AlarmBands::T2High},
    {kAlarm, "T2_LOW", F(Alarm.T2_LOW, kBands.T2Low), W::Closing, &AlarmBands::T2Low},
    {kAlarm, "T3_HI", F(Alarm.T3_HI, kBands.HmHigh), W::Closing, &AlarmBands::HmHigh},
    {kAlarm, "T3_LOW", F(Alarm.T3_LOW, kBands.HmLow), W::Closing, &AlarmBands::HmLow},
    {kAlarm, "Sound", F(Alarm.Sound, "Windows XP - ошибка.wav"), W::Closing, &Options::AlarmSoundName},
    {kScrollBar, "OfsetNagreCurve", F(ScrollBar.OfsetNagreCurve, ChartPresenter::kOfsetNagreCurveInitial),
     W::Closing, {}, &ChartPresenter::outputCurveOffsetText},
    {kScrollBar, "HeightNagreCurve", F(ScrollBar.HeightNagreCurve, ChartPresenter::kHeightNagreCurveInitial),
     W::Closing, {}, &ChartPresenter::outputCurveHeightText},

    // The settings dialog's "Да", each with the control that shows it there.
    {kComPort1, "OpenStart", F(ComPort1.OpenStart, false), W::Dialog, {},
     {}, {&C::ChBoxOpenComStart, "ChBoxOpenComStart"}},
    {kComPort1, "SignalOffData", F(ComPort1.SignalOffData, false), W::Dialog, &Options::NoDataAlarmEnabled,
     {}, {&C::ChBoxSignalOffData, "ChBoxSignalOffData"}},
    {kComPort1, "SignalOffDataSound", F(ComPort1.SignalOffDataSound, false), W::Dialog, &Options::NoDataSoundEnabled,
     {}, {&C::SignalOffDataSound, "SignalOffDataSound"}},
    {kForm, "StartInTrey", F(Form.StartInTrey, false), W::Dialog, {},
     {}, {&C::ChBoxStartInTrey, "ChBoxStartInTrey"}},
    {kForm, "MinToTrey", F(Form.MinToTrey, false), W::Dialog, {},
     {}, {&C::ChBoxMinToTrey, "ChBoxMinToTrey"}},
    // The station takes it by setTimeSound (0: the sound is not repeated).
    {kAlarm, "TimeSound", F(Alarm.TimeSound, 3), W::Dialog, {},
     {}, {&C::UpDown1, "EditTimSound", C::kSoundSecondsMin, C::kSoundSecondsMax}, 0, kLongestSoundSeconds, kDefault},
    {kLogFile, "Time", F(LogFile.Time, 10), W::Dialog, &Options::SaveIntervalMinutes,
     {}, {&C::UpDwTimeSaveFile, "Edit2", C::kMinutesMin, C::kMinutesMax}, 0, kLongestSaveMinutes, kDefault},
    {kAlarm, "T1_enable", F(Alarm.T1_enable, true), W::Dialog, &Options::T1AlarmEnabled,
     {}, {&C::ChBoxT1_en, "ChBoxT1_en"}},
    {kAlarm, "T2_enable", F(Alarm.T2_enable, true), W::Dialog, &Options::T2AlarmEnabled,
     {}, {&C::ChBoxT2_en, "ChBoxT2_en"}},
    {kAlarm, "HM_enable", F(Alarm.HM_enable, true), W::Dialog, &Options::HmAlarmEnabled,
     {}, {&C::ChBoxHM_en, "ChBoxHM_en"}},
    {kTemperature, "Okruglenie", F(Temperature.Okruglenie, true), W::Dialog, &Options::RoundTemperatures,
     {}, {&C::ChBxOkruglenie, "ChBxOkruglenie"}},
    {kTemperature, "ShowWindow", F(Temperature.ShowWindow, false), W::Dialog, &Options::FloatingWindowEnabled,
     {}, {&C::ChBoxShowWinTemper, "ChBoxShowWinTemper"}},
    {kProgramm, "SHT10", F(Programm.SHT10, false), W::Dialog, {},
     {}, {&C::ChBoxVerSHT10, "ChBoxVerSHT10"}},

    // Written the moment they are chosen.
    {kColorSection, colorKey(ColorTarget::T1), F(Color.T1, kColors.T1), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::T2), F(Color.T2, kColors.T2), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::T3), F(Color.T3, kColors.T3), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::HM), F(Color.HM, kColors.HM), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::Nagrev), F(Color.Nagrev, kColors.Nagrev), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::Fon), F(Color.Fon, kColors.Fon), W::ColorChosen},
    {kColorSection, colorKey(ColorTarget::Gird), F(Color.Gird, kColors.Gird), W::ColorChosen},
    {kFont, "Name", F(Font.Name, "MS Sans Serif"), W::LogFontChosen},
    {kFont, "Size", F(Font.Size, 8), W::LogFontChosen, {}, {}, {}, 1, INT_MAX, kDefault},
    {kFont, "NameLog", F(Font.NameLog, "MS Sans Serif"), W::AnalysisFontChosen},
    {kFont, "SizeLog", F(Font.SizeLog, 8), W::AnalysisFontChosen, {}, {}, {}, 1, INT_MAX, kDefault},
};
// clang-format on
#undef F

// Whether `Place` names a value of type Value in a Holder: a member, or an accessor.
template <typename Holder, typename Value, typename Place>
constexpr bool namesValueIn = std::is_same_v<Place, Value Holder::*> ||
                              std::is_same_v<Place, Value (Holder::*)() const> ||
                              std::is_same_v<Place, const Value& (Holder::*)() const>;

// Calls use(field, place) when `places` names a value `place` of Holder of the key's own type.
template <typename Holder, typename Places, typename Use>
void whereItLives(const SettingKey& k, const Places& places, Use use) {
  // Visits the two variants together, so the lambda is compiled for each pairing of field type and
  // place type. The row of "T1_HI" pairs an int field with an int AlarmBands member: with
  // AlarmBands as Holder it is used, with Options it is passed over. An empty place (monostate)
  // never matches.
  std::visit(
      [&](auto field, auto place) {
        using Value = std::remove_cvref_t<decltype(field(std::declval<const Settings&>()))>;
        // The test has to be `if constexpr`: a body such as `holder.*place = ...` does not compile
        // for the pairings that do not fit. It also means that a row whose place has another type
        // than its field, say a bool field with an int member, is skipped without a compile error.
        if constexpr (namesValueIn<Holder, Value, decltype(place)>) use(field, place);
      },
      k.field, places);
}

// Lets the window's data members and the chart's accessors be collected by the same kind of loop.
// A data member comes back as a reference into `holder`, which the callers copy at once.
template <typename Holder, typename Place>
decltype(auto) valueIn(const Holder& holder, Place place) {
  if constexpr (std::is_member_function_pointer_v<Place>) return (holder.*place)();
  else return (holder.*place);
}

// Copies the settings into the places a Holder has for them. `wanted` narrows the rows by their
// moment of writing, and whereItLives narrows them by type. Members of the holder that no row
// names are left as they are.
template <typename Holder>
void applyTo(const Settings& settings, Holder& holder, bool (*wanted)(const SettingKey&)) {
  for (const SettingKey& k : kKeys)
    if (wanted(k))
      whereItLives<Holder>(k, k.inStation, [&](auto field, auto place) { holder.*place = field(settings); });
}

bool everyKey(const SettingKey&) { return true; }
// Keeps applyDialogOptions away from values such as AlarmSoundName, a Closing row: accepting the
// dialog must not put an older text over what the station holds.
bool dialogKey(const SettingKey& k) { return k.written == WrittenAt::Dialog; }

// The reverse of applyTo, for Closing rows only. A dialog row such as SaveIntervalMinutes is not
// copied back, so the settings keep the value they have for it.
template <typename Holder>
void collectWrittenAtClose(const Holder& holder, Settings& settings) {
  for (const SettingKey& k : kKeys)
    if (k.written == WrittenAt::Closing)
      whereItLives<Holder>(k, k.inStation, [&](auto field, auto place) { field(settings) = holder.*place; });
}

// A number field holds only its up-down's range.
template <typename Value>
Value heldInControl(const DialogControl& control, Value value) {
  // A row with a number control has to give the control's range: `min` and `max` are both 0 unless
  // set, and the clamp would then turn any number into 0. A check box leaves them at 0, which does
  // no harm because a bool is not clamped.
  if constexpr (std::is_same_v<Value, int>) return std::clamp(value, control.min, control.max);
  else return value;
}

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run. Callers
// that write keys rely on the order of the rows.
std::span<const SettingKey> settingKeys() { return kKeys; }

// The table is a compile-time constant, so this also works for a Settings built during static
// initialisation. Members without a row, the serial port's settings and the controller words, are
// not touched here.
Settings::Settings() {
  for (const SettingKey& k : kKeys)
    std::visit([this](auto field) { field(*this) = field.byDefault(); }, k.field);
}

Options::Options() { applyToOptions(Settings{}, *this); }

// Goes through showInControls, so a default is also held in its up-down's range before it is
// shown.
SettingsFormControls::SettingsFormControls() { showInControls(Settings{}, *this); }

void applyToOptions(const Settings& settings, Options& options) { applyTo(settings, options, everyKey); }

void applyDialogOptions(const Settings& settings, Options& options) { applyTo(settings, options, dialogKey); }

void applyToBands(const Settings& settings, AlarmBands& bands) { applyTo(settings, bands, everyKey); }

// A row names at most one place in the station, so the two passes fill different fields and their
// order does not matter.
void collectFromStation(const Options& options, const AlarmBands& bands, Settings& settings) {
  collectWrittenAtClose(options, settings);
  collectWrittenAtClose(bands, settings);
}

// Position and the maximised flag are taken in any window state. When the window is not normal,
// the rows "Width" and "Height" are skipped and `settings` keeps the size it came with.
void collectFromWindow(const WindowState& window, Settings& settings) {
  for (const SettingKey& k : kKeys)
    if (window.isNormal() || k.written != WrittenAt::ClosingNormalWindow)
      whereItLives<WindowState>(k, k.inWindow,
                                [&](auto field, auto place) { field(settings) = valueIn(window, place); });
}

// Needs no test of the moment, because the rows that name a chart accessor are all Closing rows. A
// new chart row with another moment would be collected here as well.
void collectFromChart(const ChartPresenter& chart, Settings& settings) {
  for (const SettingKey& k : kKeys)
    whereItLives<ChartPresenter>(k, k.inWindow,
                                 [&](auto field, auto place) { field(settings) = valueIn(chart, place); });
}

void showInControls(const Settings& settings, SettingsFormControls& controls) {
  for (const SettingKey& k : kKeys)
    whereItLives<SettingsFormControls>(k, k.control.state, [&](auto field, auto place) {
      // Only the control is narrowed, not `settings`. An interval from the file may reach
      // kLongestSaveMinutes (2147483647 / 60000 = 35791) and still be shown as kMinutesMax if that
      // is smaller; takeFromControls would then carry the shown number back.
      controls.*place = heldInControl(k.control, field(settings));
    });
}

// Overwrites just the fields that have a control, so `settings` should already hold the rest. The
// numbers are taken as they stand, without another clamp.
void takeFromControls(const SettingsFormControls& controls, Settings& settings) {
  for (const SettingKey& k : kKeys)
    whereItLives<SettingsFormControls>(k, k.control.state,
                                       [&](auto field, auto place) { field(settings) = controls.*place; });
}

}  // namespace inc
