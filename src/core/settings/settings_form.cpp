#include "core/settings/settings_form.h"

#include <algorithm>
#include <utility>

#include "core/config/setting_keys.h"
#include "core/config/settings.h"
#include "core/config/station_settings.h"

namespace inc {
namespace {

// The dialog's number fields are tied to their up-downs, which hold only their range.
int upDownPosition(int value, int min, int max) { return std::clamp(value, min, max); }

// Each of the dialog's keys and the control that shows it; the two number fields are held in
// their up-downs' ranges.
struct BoolControl {
  bool SettingsFormControls::*control;
  SettingField<bool> field;
};
struct NumberControl {
  int SettingsFormControls::*control;
  SettingField<int> field;
  int min, max;
};

const BoolControl kBoolControls[] = {
    {&SettingsFormControls::ChBoxOpenComStart, INC_SETTING_FIELD(ComPort1.OpenStart)},
    {&SettingsFormControls::ChBoxSignalOffData, INC_SETTING_FIELD(ComPort1.SignalOffData)},
    {&SettingsFormControls::SignalOffDataSound, INC_SETTING_FIELD(ComPort1.SignalOffDataSound)},
    {&SettingsFormControls::ChBoxStartInTrey, INC_SETTING_FIELD(Form.StartInTrey)},
    {&SettingsFormControls::ChBoxMinToTrey, INC_SETTING_FIELD(Form.MinToTrey)},
    {&SettingsFormControls::ChBoxT1_en, INC_SETTING_FIELD(Alarm.T1_enable)},
    {&SettingsFormControls::ChBoxT2_en, INC_SETTING_FIELD(Alarm.T2_enable)},
    {&SettingsFormControls::ChBoxHM_en, INC_SETTING_FIELD(Alarm.HM_enable)},
    {&SettingsFormControls::ChBxOkruglenie, INC_SETTING_FIELD(Temperature.Okruglenie)},
    {&SettingsFormControls::ChBoxShowWinTemper, INC_SETTING_FIELD(Temperature.ShowWindow)},
    {&SettingsFormControls::ChBoxVerSHT10, INC_SETTING_FIELD(Programm.SHT10)},
};
const NumberControl kNumberControls[] = {
    {&SettingsFormControls::UpDown1, INC_SETTING_FIELD(Alarm.TimeSound),
     SettingsFormControls::kSoundSecondsMin, SettingsFormControls::kSoundSecondsMax},
    {&SettingsFormControls::UpDwTimeSaveFile, INC_SETTING_FIELD(LogFile.Time),
     SettingsFormControls::kMinutesMin, SettingsFormControls::kMinutesMax},
};

// The controls as FormCreate sets them from the file's keys.
void showSettings(Settings& s, SettingsFormControls& c) {
  for (const BoolControl& b : kBoolControls) c.*b.control = b.field(s);
  for (const NumberControl& n : kNumberControls) c.*n.control = upDownPosition(n.field(s), n.min, n.max);
}

// The dialog's keys, from its controls; writeDialogSettings writes nothing else.
Settings dialogSettings(const SettingsFormControls& c) {
  Settings s;
  for (const BoolControl& b : kBoolControls) b.field(s) = c.*b.control;
  for (const NumberControl& n : kNumberControls) n.field(s) = c.*n.control;
  return s;
}

// The seconds field offers 1 ... 99; a timer of 0 ms would play without a pause.
int testIntervalMs(int seconds) {
  return alarmSoundIntervalMs(upDownPosition(seconds, SettingsFormControls::kSoundSecondsMin,
                                             SettingsFormControls::kSoundSecondsMax));
}

}  // namespace

void SettingsFormControls::ChBoxSignalOffDataClick() {
  SignalOffDataSoundEnabled = ChBoxSignalOffData;
  if (!ChBoxSignalOffData) SignalOffDataSound = false;
}

SettingsForm::SettingsForm(Deps deps) : deps_(std::move(deps)) {
  if (deps_.timers == nullptr) deps_.timers = &nullTimers_;
  if (deps_.autostart == nullptr) deps_.autostart = &nullAutostart_;
  if (deps_.dialogs == nullptr) deps_.dialogs = &nullDialogs_;
}

SettingsFormControls SettingsForm::FormCreate() const {
  SettingsFormControls c;
  // Checked only for exactly this executable's quoted path, letter case included.
  c.ChBoxAutorun = deps_.autostart->read() == deps_.autostartCommand;

  Settings s = loadSettings(deps_.iniPath);
  showSettings(s, c);
  c.ChBoxSignalOffDataClick();
  c.EditFileAlarmSound = deps_.options.AlarmSoundName;
  return c;
}

bool SettingsForm::Button1Click(const SettingsFormControls& controls) {
  SettingsFormControls c = controls;
  c.ChBoxSignalOffDataClick();  // a sound box without its warning is never stored as set
  for (const NumberControl& n : kNumberControls) c.*n.control = upDownPosition(c.*n.control, n.min, n.max);

  // The keys reach the file together or not at all; when not, nothing else changes either.
  if (const Status saved = saveDialogSettings(deps_.iniPath, dialogSettings(c)); !saved) {
    deps_.dialogs->showMessage(saved.error());
    return false;
  }
  applyOptions(c);
  if (!applyAutostart(c.ChBoxAutorun)) return false;

  deps_.options.AlarmSoundName = c.EditFileAlarmSound;  // not checked
  optionsChanged();
  deps_.timers->setAlarmSoundInterval(alarmSoundIntervalMs(c.UpDown1));
  // The check mark of "Окно Т" is FloatingWindowEnabled itself.
  return true;
}

void SettingsForm::applyOptions(const SettingsFormControls& c) {
  if (deps_.minimizeToTray != nullptr) *deps_.minimizeToTray = c.ChBoxMinToTrey;
  // A changed interval counts from now.
  deps_.timers->setSaveFileInterval(saveTimerIntervalMs(c.UpDwTimeSaveFile));
  applyDialogOptions(dialogSettings(c), deps_.options);
  optionsChanged();
}

void SettingsForm::optionsChanged() const {
  if (deps_.applyOptions) deps_.applyOptions(deps_.options);
}

bool SettingsForm::applyAutostart(bool on) {
  if (!on) {
    deps_.autostart->remove();  // nothing there, or out of reach: nothing to tell
    return true;
  }
  const Status set = deps_.autostart->set(deps_.autostartCommand);
  if (!set) deps_.dialogs->showMessage(set.error());
  return set.ok();
}

void AlarmSoundTestPlay::SpBtnPlayAlarmClick(bool down, std::string_view sound, int seconds) {
  if (!down) {
    timer_.stop();
    return;
  }
  timer_.start(testIntervalMs(seconds));
  play(sound, seconds);
}

void AlarmSoundTestPlay::Timer1Timer(std::string_view sound, int seconds) { play(sound, seconds); }

void AlarmSoundTestPlay::play(std::string_view sound, int seconds) {
  player_.play(sound);
  timer_.setInterval(testIntervalMs(seconds));
}

}  // namespace inc
