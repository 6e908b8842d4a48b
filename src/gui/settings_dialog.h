#pragma once
// TFormSettings, "Настойки": the settings dialog. SettingsForm reads and saves the options;
// this dialog shows them in its controls, keeps the sound box tied to the no-data box and the
// label's colour to the minutes, chooses the sound file and runs the test play.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "core/config/setting_keys.h"
#include "core/settings/settings_form.h"
#include "gui/qt_dialogs.h"

namespace inc::gui {

class TFormSettings final : public QDialog, private AlarmSoundTestPlay::Timer {
  Q_OBJECT
 public:
  // `sound` plays the test; `dialogs` chooses the sound file.
  TFormSettings(SettingsForm::Deps deps, SoundPlayer& sound, QtDialogs& dialogs, QWidget* parent = nullptr);
  ~TFormSettings() override;

  // The controls as they stand.
  SettingsFormControls controls() const;

  // The handlers of the dialog's controls.
  void Button1Click();
  void SpBtnFileAlarmSoundClick();
  void SpBtnPlayAlarmClick(bool down);
  void Timer1Timer();

 private:
  // AlarmSoundTestPlay::Timer, over Timer1
  void start(int ms) override { timer1_.start(ms); }
  void stop() override { timer1_.stop(); }
  void setInterval(int ms) override { timer1_.setInterval(ms); }

  bool tellIfNoPlainFile(const QString& name);
  void buildControls();
  QWidget* buildMinutesRow();
  QWidget* buildAlarmGroup();
  QWidget* buildSoundGroup();
  void FormCreate();
  // Calls use(control, state) with the control that shows key `k` and the member of
  // SettingsFormControls that holds its state, when the key has a control.
  template <typename Use>
  void withControl(const SettingKey& k, Use use) const;
  void ChBoxSignalOffDataClick();
  void Edit2Change();

  SettingsForm form_;
  QtDialogs& dialogs_;
  QTimer timer1_{this};  // Timer1: repeats the test play
  AlarmSoundTestPlay testPlay_;

  // The controls this dialog handles itself; the others, each showing one key, are found by the
  // names the key table gives them.
  QCheckBox* chBoxAutorun_ = nullptr;
  QCheckBox* chBoxSignalOffData_ = nullptr;
  QCheckBox* signalOffDataSound_ = nullptr;
  QSpinBox* edit2_ = nullptr;  // with its up-down UpDwTimeSaveFile
  QLabel* label3_ = nullptr;
  QLineEdit* editFileAlarmSound_ = nullptr;
  QToolButton* spBtnFileAlarmSound_ = nullptr;
  QToolButton* spBtnPlayAlarm_ = nullptr;
  QSpinBox* editTimSound_ = nullptr;  // with its up-down UpDown1
  QPushButton* button1_ = nullptr;
};

}  // namespace inc::gui
