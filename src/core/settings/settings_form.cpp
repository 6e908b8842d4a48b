#include "core/settings/settings_form.h"

#include <algorithm>
#include <utility>

#include "core/config/setting_keys.h"
#include "core/config/settings.h"
#include "core/config/window_settings.h"

namespace inc {
namespace {

// The dialog's keys, from its controls; writeDialogSettings writes nothing else.
Settings dialogSettings(const SettingsFormControls& c) {
  Settings s;
  takeFromControls(c, s);
  return s;
}

// The seconds field offers 1 ... 99; a timer of 0 ms would play without a pause.
int testIntervalMs(int seconds) {
  return alarmSoundIntervalMs(
      std::clamp(seconds, SettingsFormControls::kSoundSecondsMin, SettingsFormControls::kSoundSecondsMax));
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

  showInControls(loadSettings(deps_.iniPath), c);
  c.ChBoxSignalOffDataClick();
  c.EditFileAlarmSound = deps_.options.AlarmSoundName;
  return c;
}

bool SettingsForm::Button1Click(const SettingsFormControls& controls) {
  SettingsFormControls c = controls;
  c.ChBoxSignalOffDataClick();           // a sound box without its warning is never stored as set
  showInControls(dialogSettings(c), c);  // the number fields hold only their up-downs' ranges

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
