#pragma once
// The state of the settings dialog's controls, under their names in the dialog. Which key of
// the configuration file each one shows is the key table's (setting_keys.h).
#include <string>

namespace inc {

// Before FormCreate, each control shows the default of the key the key table ties it to.
struct SettingsFormControls {
  static constexpr int kMinutesMin = 0, kMinutesMax = 60;            // UpDwTimeSaveFile
  static constexpr int kSoundSecondsMin = 1, kSoundSecondsMax = 99;  // UpDown1

  SettingsFormControls();
  bool ChBoxAutorun = false;
  bool ChBoxStartInTrey{};
  bool ChBoxMinToTrey{};
  bool ChBoxOpenComStart{};
  bool ChBoxVerSHT10{};  // never visible; kept as the file holds it
  bool ChBxOkruglenie{};
  bool ChBoxShowWinTemper{};
  bool ChBoxSignalOffData{};
  bool SignalOffDataSound{};
  bool SignalOffDataSoundEnabled = true;
  int UpDwTimeSaveFile{};  // minutes between periodic saves, 0 = none (field Edit2)
  bool ChBoxT1_en{};
  bool ChBoxT2_en{};
  bool ChBoxHM_en{};
  std::string EditFileAlarmSound;
  int UpDown1{};  // seconds between alarm sounds (field EditTimSound)

  // A change of ChBoxSignalOffData's check mark: the sound box is offered only with it, and
  // unchecked without it.
  void ChBoxSignalOffDataClick();
  // Edit2Change: Label3 turns red while the minutes are 0.
  bool label3IsRed() const { return UpDwTimeSaveFile == 0; }
};

}  // namespace inc
