#include "core/settings/settings_form.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/config/settings.h"
#include "core/config/station_settings.h"

namespace inc {
namespace {

// The dialog's number fields are tied to their up-downs, which hold only their range.
int upDownPosition(int value, int min, int max) { return std::clamp(value, min, max); }

// The dialog's keys, from its controls; writeDialogSettings writes nothing else.
Settings dialogSettings(const SettingsFormControls& c) {
  Settings s;
  s.ComPort1.OpenStart = c.ChBoxOpenComStart;
  s.ComPort1.SignalOffData = c.ChBoxSignalOffData;
  s.ComPort1.SignalOffDataSound = c.SignalOffDataSound;
  s.Form.StartInTrey = c.ChBoxStartInTrey;
  s.Form.MinToTrey = c.ChBoxMinToTrey;
  s.Alarm.TimeSound = c.UpDown1;
  s.LogFile.Time = c.UpDwTimeSaveFile;
  s.Alarm.T1_enable = c.ChBoxT1_en;
  s.Alarm.T2_enable = c.ChBoxT2_en;
  s.Alarm.HM_enable = c.ChBoxHM_en;
  s.Temperature.Okruglenie = c.ChBxOkruglenie;
  s.Temperature.ShowWindow = c.ChBoxShowWinTemper;
  s.Programm.SHT10 = c.ChBoxVerSHT10;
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

  const Settings s = loadSettings(deps_.iniPath);
  c.ChBoxOpenComStart = s.ComPort1.OpenStart;
  c.ChBoxSignalOffData = s.ComPort1.SignalOffData;
  c.SignalOffDataSound = s.ComPort1.SignalOffDataSound;
  c.ChBoxSignalOffDataClick();
  c.ChBoxMinToTrey = s.Form.MinToTrey;
  c.ChBoxStartInTrey = s.Form.StartInTrey;
  c.ChBxOkruglenie = s.Temperature.Okruglenie;
  c.ChBoxShowWinTemper = s.Temperature.ShowWindow;
  c.ChBoxVerSHT10 = s.Programm.SHT10;
  c.ChBoxT1_en = s.Alarm.T1_enable;
  c.ChBoxT2_en = s.Alarm.T2_enable;
  c.ChBoxHM_en = s.Alarm.HM_enable;
  c.UpDown1 = upDownPosition(s.Alarm.TimeSound, SettingsFormControls::kSoundSecondsMin,
                             SettingsFormControls::kSoundSecondsMax);
  c.UpDwTimeSaveFile = upDownPosition(s.LogFile.Time, SettingsFormControls::kMinutesMin,
                                      SettingsFormControls::kMinutesMax);
  if (deps_.options != nullptr) c.EditFileAlarmSound = deps_.options->AlarmSoundName;
  return c;
}

bool SettingsForm::Button1Click(const SettingsFormControls& controls) {
  SettingsFormControls c = controls;
  c.ChBoxSignalOffDataClick();  // a sound box without its warning is never stored as set
  c.UpDown1 = upDownPosition(c.UpDown1, SettingsFormControls::kSoundSecondsMin,
                             SettingsFormControls::kSoundSecondsMax);
  c.UpDwTimeSaveFile = upDownPosition(c.UpDwTimeSaveFile, SettingsFormControls::kMinutesMin,
                                      SettingsFormControls::kMinutesMax);

  // The keys reach the file together or not at all; when not, nothing else changes either.
  if (auto failure = saveDialogSettings(deps_.iniPath, dialogSettings(c))) {
    deps_.dialogs->showMessage(*failure);
    return false;
  }
  applyOptions(c);
  if (!applyAutostart(c.ChBoxAutorun)) return false;

  if (deps_.options != nullptr) deps_.options->AlarmSoundName = c.EditFileAlarmSound;  // not checked
  deps_.timers->setAlarmSoundInterval(alarmSoundIntervalMs(c.UpDown1));
  // The check mark of "Окно Т" is FloatingWindowEnabled itself.
  return true;
}

void SettingsForm::applyOptions(const SettingsFormControls& c) {
  if (deps_.minimizeToTray != nullptr) *deps_.minimizeToTray = c.ChBoxMinToTrey;
  // A changed interval counts from now.
  deps_.timers->setSaveFileInterval(saveTimerIntervalMs(c.UpDwTimeSaveFile));
  if (deps_.options == nullptr) return;
  Options& o = *deps_.options;
  o.NoDataAlarmEnabled = c.ChBoxSignalOffData;
  o.SaveIntervalMinutes = c.UpDwTimeSaveFile;
  o.T1AlarmEnabled = c.ChBoxT1_en;
  o.T2AlarmEnabled = c.ChBoxT2_en;
  o.HmAlarmEnabled = c.ChBoxHM_en;
  o.NoDataSoundEnabled = c.SignalOffDataSound;
  o.RoundTemperatures = c.ChBxOkruglenie;
  o.FloatingWindowEnabled = c.ChBoxShowWinTemper;
}

bool SettingsForm::applyAutostart(bool on) {
  if (!on) {
    deps_.autostart->remove();  // nothing there, or out of reach: nothing to tell
    return true;
  }
  std::string error;
  if (deps_.autostart->set(deps_.autostartCommand, error)) return true;
  deps_.dialogs->showMessage(error);
  return false;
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
