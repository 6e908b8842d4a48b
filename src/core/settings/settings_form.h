#pragma once
// TFormSettings, the settings dialog: the options of the configuration file and the autostart
// entry as its controls show them, and what its button "Да" writes and changes in the running
// program. The Qt dialog only shows the controls and hands their state over.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/alarm/alarm_signals.h"
#include "core/config/settings.h"
#include "core/ports.h"
#include "core/settings/settings_controls.h"
#include "core/station/station_state.h"

namespace inc {

class SettingsForm {
 public:
  struct Deps {
    std::filesystem::path iniPath;
    std::string autostartCommand;  // the entry's data for this executable (autostartCommand())
    Options options;               // as they stand when the dialog opens
    std::function<void(const Options&)> applyOptions;  // the changed options take effect
    Timers* timers = nullptr;
    Autostart* autostart = nullptr;
    Dialogs* dialogs = nullptr;
    bool* minimizeToTray = nullptr;  // the tray icon's minimise-to-tray option
  };

  explicit SettingsForm(Deps deps);

  // FormCreate: the controls from the configuration file (each key with its default), the
  // autostart entry and the alarm sound name in memory.
  SettingsFormControls FormCreate() const;

  // "Да": writes the options and applies them; true when the dialog may close. A file that
  // cannot be written is told and changes nothing; an autostart entry that cannot be set is
  // told after the options took effect, and the sound name and its repeat stay as they were.
  bool Button1Click(const SettingsFormControls& controls);
  // The options as the dialog last applied them (or as they stood when it opened).
  const Options& options() const { return deps_.options; }

 private:
  void applyOptions(const SettingsFormControls& c);
  void optionsChanged() const;
  bool applyAutostart(bool on);

  Deps deps_;
  Timers nullTimers_;
  Autostart nullAutostart_;
  Dialogs nullDialogs_;
};

// The test play of the alarm sound behind the toggle button SpBtnPlayAlarm, repeated by the
// dialog's Timer1. Each play hands the text of EditFileAlarmSound to the sound player exactly as
// an alarm does, then sets Timer1's interval from the seconds as they stand, so that a change of
// the seconds counts from the next repetition.
class AlarmSoundTestPlay {
 public:
  class Timer {
   public:
    virtual ~Timer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual void setInterval(int ms) = 0;
  };

  AlarmSoundTestPlay(SoundPlayer& player, Timer& timer) : player_(player), timer_(timer) {}

  // The button went down (play now, then every `seconds`) or up (no more repetitions; a sound
  // already playing plays on).
  void SpBtnPlayAlarmClick(bool down, std::string_view sound, int seconds);
  void Timer1Timer(std::string_view sound, int seconds);

 private:
  void play(std::string_view sound, int seconds);

  SoundPlayer& player_;
  Timer& timer_;
};

}  // namespace inc
