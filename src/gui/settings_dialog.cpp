/*
 * Shows the program's settings as a dialog of fixed size and moves their values between the
 * widgets and form_. buildControls makes the widgets and connects them, then FormCreate loads
 * them; controls() takes the reverse path, reading the widgets into a SettingsFormControls. Most
 * values travel through withControl, which pairs a setting key with its widget by object name. The
 * rules for dependent controls are asked of SettingsFormControls, and the slots here only copy the
 * results back. Button1Click hands the values to form_, while the sound test runs apart from that
 * through testPlay_ and Timer1.
 */
#include "gui/settings_dialog.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <type_traits>
#include <variant>

#include "core/config/setting_keys.h"
#include "core/log/log_files.h"
#include "core/text/paths.h"
#include "gui/qt_text.h"
#include "gui/widgets.h"

namespace inc::gui {
namespace {

QCheckBox* checkBox(const char* caption, const char* name, QWidget* parent) {
  return named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

// setRange makes the field clamp what it is given, so a loaded value outside min to max shows as
// the nearest bound.
QSpinBox* numberField(int min, int max, const char* name, QWidget* parent) {
  auto* f = named(new QSpinBox(parent), name);
  f->setRange(min, max);
  f->setSingleStep(1);
  f->setAlignment(Qt::AlignRight);
  // Wide enough for the largest number, whatever the style's arrows take.
  f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 40);
  return f;
}

// A control as the dialog shows a key's value, and the value it shows.
void setControlValue(QCheckBox* box, bool checked) { box->setChecked(checked); }
void setControlValue(QSpinBox* field, int value) { field->setValue(value); }
bool controlValue(const QCheckBox* box) { return box->isChecked(); }
int controlValue(const QSpinBox* field) { return field->value(); }

}  // namespace

// Calls use with the widget of key k and the pointer to the matching member of
// SettingsFormControls. The member's type decides the widget's type: bool looks for a QCheckBox,
// int for a QSpinBox, and with anything else use is not called. The callers use the widget without
// a null check, so a name given in buildControls must equal the one in the key's table entry.
template <typename Use>
void TFormSettings::withControl(const SettingKey& k, Use use) const {
  const QString name =
      QString::fromUtf8(k.control.name.data(), static_cast<qsizetype>(k.control.name.size()));
  std::visit(
      [&](auto state) {
        using State = decltype(state);
        // if constexpr drops the branches that do not fit, so use is compiled just for pairs that
        // belong together, such as a check box with a bool member.
        if constexpr (std::is_same_v<State, bool SettingsFormControls::*>)
          use(findChild<QCheckBox*>(name), state);
        else if constexpr (std::is_same_v<State, int SettingsFormControls::*>)
          use(findChild<QSpinBox*>(name), state);
      },
      k.control.state);
}

TFormSettings::TFormSettings(SettingsForm::Deps deps, SoundPlayer& sound, QtDialogs& dialogs, QWidget* parent)
    : QDialog(parent), form_(deps), dialogs_(dialogs), testPlay_(sound, *this) {
  setObjectName(QStringLiteral("TFormSettings"));
  setWindowTitle(QStringLiteral("Настойки"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  timer1_.setObjectName(QStringLiteral("Timer1"));
  connect(&timer1_, &QTimer::timeout, this, &TFormSettings::Timer1Timer);
  // The controls must exist before FormCreate, which finds them by name and also uses the pointers
  // set here.
  buildControls();
  FormCreate();
}

// The test play ends with the dialog; a sound already playing plays on.
TFormSettings::~TFormSettings() { timer1_.stop(); }

void TFormSettings::buildControls() {
  auto* col = new QVBoxLayout(this);
  col->setSizeConstraint(QLayout::SetFixedSize);  // a dialog of fixed size
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(4);

  chBoxAutorun_ = checkBox("Автозапуск программы", "ChBoxAutorun", this);
  QCheckBox* startInTrey = checkBox("Скрывать в трей при запуске", "ChBoxStartInTrey", this);
  QCheckBox* minToTrey = checkBox("Сворачивать в трей", "ChBoxMinToTrey", this);
  QCheckBox* openComStart = checkBox("Открывать порт при запуске", "ChBoxOpenComStart", this);
  // A hidden child is still found by name, so withControl can carry this box's value like that of
  // a visible one.
  QCheckBox* sht10 = checkBox("Программа", "ChBoxVerSHT10", this);
  sht10->setToolTip(QStringLiteral("Программа используется для прошивки с датчиком SHT10"));
  sht10->setVisible(false);  // kept in the file, never offered
  QCheckBox* round = checkBox("Округлять температуру до десятых", "ChBxOkruglenie", this);
  QCheckBox* floating = checkBox("Показывать плавающее окно ", "ChBoxShowWinTemper", this);
  chBoxSignalOffData_ =
      checkBox("Сигнализировать при отсутствии данных от инкубатора", "ChBoxSignalOffData", this);
  signalOffDataSound_ = checkBox("Подавать звуковой сигнал", "SignalOffDataSound", this);
  for (QCheckBox* b :
       {chBoxAutorun_, startInTrey, minToTrey, openComStart, sht10, round, floating, chBoxSignalOffData_})
    col->addWidget(b);
  // signalOffDataSound_ is left out of the loop above because it gets a row of its own, set in by
  // 20 pixels under the box it depends on.
  auto* indented = new QHBoxLayout;
  indented->setContentsMargins(20, 0, 0, 0);
  indented->addWidget(signalOffDataSound_);
  col->addLayout(indented);
  col->addWidget(buildMinutesRow());
  col->addWidget(buildAlarmGroup());
  col->addWidget(buildSoundGroup());

  button1_ = named(new QPushButton(QStringLiteral("Да"), this), "Button1");
  button1_->setMinimumWidth(button1_->fontMetrics().horizontalAdvance(QStringLiteral("Да")) + 60);
  col->addSpacing(4);
  col->addWidget(button1_, 0, Qt::AlignHCenter);

  // Connected last, since edit2_ and the two sound buttons get their values in buildMinutesRow and
  // buildSoundGroup. From here on, a change made by code runs the slots too, including the loading
  // in FormCreate.
  connect(chBoxSignalOffData_, &QCheckBox::toggled, this, &TFormSettings::ChBoxSignalOffDataClick);
  connect(edit2_, &QSpinBox::valueChanged, this, &TFormSettings::Edit2Change);
  connect(spBtnFileAlarmSound_, &QToolButton::clicked, this, &TFormSettings::SpBtnFileAlarmSoundClick);
  // toggled and not clicked, so that the slot is told the button's new state: down starts the
  // test, up ends it.
  connect(spBtnPlayAlarm_, &QToolButton::toggled, this, &TFormSettings::SpBtnPlayAlarmClick);
  connect(button1_, &QPushButton::clicked, this, &TFormSettings::Button1Click);
}

QWidget* TFormSettings::buildMinutesRow() {
  auto* w = new QWidget(this);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 4, 0, 4);
  edit2_ = numberField(SettingsFormControls::kMinutesMin, SettingsFormControls::kMinutesMax, "Edit2", w);
  label3_ = named(new QLabel(QStringLiteral("Через сколько минут сохранять статистику"), w), "Label3");
  // The field's arrows are its up-down UpDwTimeSaveFile: one hint for the three.
  for (QWidget* x : {static_cast<QWidget*>(edit2_), static_cast<QWidget*>(label3_)})
    x->setToolTip(QStringLiteral("0 - не сохранять"));
  row->addWidget(edit2_);
  row->addWidget(label3_);
  row->addStretch(1);
  return w;
}

// These boxes are children of the group and not of the dialog itself; findChild searches all
// levels, so withControl still reaches them by name.
QWidget* TFormSettings::buildAlarmGroup() {
  auto* box = new QGroupBox(QStringLiteral("Разрешить тревогу от"), this);
  auto* row = new QHBoxLayout(box);
  row->addWidget(checkBox("Т1", "ChBoxT1_en", box));
  row->addWidget(checkBox("Т2", "ChBoxT2_en", box));
  row->addWidget(checkBox("Влажности", "ChBoxHM_en", box));
  row->addStretch(1);
  return box;
}

QWidget* TFormSettings::buildSoundGroup() {
  auto* box = new QGroupBox(QStringLiteral("Звук тревоги"), this);
  auto* grid = new QGridLayout(box);
  grid->setHorizontalSpacing(4);
  editFileAlarmSound_ = named(new QLineEdit(box), "EditFileAlarmSound");
  editFileAlarmSound_->setMinimumWidth(
      editFileAlarmSound_->fontMetrics().horizontalAdvance(QStringLiteral("Windows XP - ошибка.wav")) + 60);
  spBtnFileAlarmSound_ = named(new QToolButton(box), "SpBtnFileAlarmSound");
  spBtnFileAlarmSound_->setText(QStringLiteral("..."));
  spBtnPlayAlarm_ = named(new QToolButton(box), "SpBtnPlayAlarm");
  spBtnPlayAlarm_->setCheckable(true);  // stays down until pressed again
  spBtnPlayAlarm_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  grid->addWidget(editFileAlarmSound_, 0, 0);
  grid->addWidget(spBtnFileAlarmSound_, 0, 1);
  grid->addWidget(spBtnPlayAlarm_, 0, 2);

  auto* repeat = new QHBoxLayout;
  repeat->setSpacing(6);
  editTimSound_ = numberField(SettingsFormControls::kSoundSecondsMin, SettingsFormControls::kSoundSecondsMax,
                              "EditTimSound", box);
  repeat->addWidget(new QLabel(QStringLiteral("Повтор звука через"), box));
  repeat->addWidget(editTimSound_);
  repeat->addWidget(new QLabel(QStringLiteral("сек."), box));
  repeat->addStretch(1);
  // The repeat row spans the three columns of the name and its two buttons, so its width does not
  // stretch any one of them.
  grid->addLayout(repeat, 1, 0, 1, 3);
  return box;
}

// Loads the widgets from form_. The autorun box, the sound box's enabled state and the file name
// are set by hand beside the key loop, and controls() reads the same ones back, so a control added
// here by hand needs its counterpart there.
void TFormSettings::FormCreate() {
  const SettingsFormControls c = form_.FormCreate();
  chBoxAutorun_->setChecked(c.ChBoxAutorun);
  for (const SettingKey& k : settingKeys())
    withControl(k, [&](auto* control, auto state) { setControlValue(control, c.*state); });
  // Loading ChBoxSignalOffData can run ChBoxSignalOffDataClick in the middle of the loop; setting
  // the enabled state after it gives the loaded value the last word.
  signalOffDataSound_->setEnabled(c.SignalOffDataSoundEnabled);
  editFileAlarmSound_->setText(qs(c.EditFileAlarmSound));
  // A spin box sends valueChanged only for a different number, so a loaded value equal to the one
  // already in the field would leave the label's colour unset without this call.
  Edit2Change();
}

// Takes a fresh snapshot of the widgets at each call; changing the returned copy does not touch
// the dialog.
SettingsFormControls TFormSettings::controls() const {
  SettingsFormControls c;
  c.ChBoxAutorun = chBoxAutorun_->isChecked();
  // The up-downs' positions: what was last a valid number in their fields.
  for (const SettingKey& k : settingKeys())
    withControl(k, [&](const auto* control, auto state) { c.*state = controlValue(control); });
  c.SignalOffDataSoundEnabled = signalOffDataSound_->isEnabled();
  c.EditFileAlarmSound = editFileAlarmSound_->text().toStdString();
  return c;
}

// Applies the rule to a snapshot and writes back only the two properties of the sound box. Nothing
// is connected to that box, so setting it starts no further slot.
void TFormSettings::ChBoxSignalOffDataClick() {
  SettingsFormControls c = controls();
  c.ChBoxSignalOffDataClick();
  signalOffDataSound_->setChecked(c.SignalOffDataSound);
  signalOffDataSound_->setEnabled(c.SignalOffDataSoundEnabled);
}

// Only the number of minutes is filled in, the rest of c keeps its defaults; label3IsRed decides
// the colour from it.
void TFormSettings::Edit2Change() {
  SettingsFormControls c;
  c.UpDwTimeSaveFile = edit2_->value();
  QPalette pal;  // the normal window text colour, as the dialog has it
  if (c.label3IsRed()) {
    // Starts from the label's own palette so that only the text colour differs.
    pal = label3_->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
  }
  label3_->setPalette(pal);
}

// The one place where the widgets' values go back to form_; closing the dialog another way drops
// what was changed in it.
void TFormSettings::Button1Click() {
  if (form_.Button1Click(controls())) accept();  // else a failure was told: the dialog stays
}

void TFormSettings::SpBtnFileAlarmSoundClick() {
  // Only the edit changes; AlarmSoundName follows on "Да".
  const QString current = qs(form_.options().AlarmSoundName);
  // The file dialog is preset with the stored name, not with what the edit shows at the moment.
  const QString chosen = dialogs_.chooseSoundFile(current);
  // The empty test must come first: tellIfNoPlainFile returns true for an empty name, so a
  // cancelled dialog would otherwise clear the edit.
  if (chosen.isEmpty() || !tellIfNoPlainFile(chosen)) return;
  editFileAlarmSound_->setText(QDir::toNativeSeparators(chosen));
}

// A pipe, a device or a kernel file as the sound is told and never read; true for anything else.
bool TFormSettings::tellIfNoPlainFile(const QString& name) {
  // A blank name passes without a message. Trimming serves this test alone; a name that is not
  // blank is judged with its spaces as typed.
  if (name.trimmed().isEmpty()) return true;
  const auto reason = notPlainFileReason(pathFromUtf8(name.toStdString()));
  if (!reason) return true;
  dialogs_.showMessage(*reason);
  return false;
}

void TFormSettings::SpBtnPlayAlarmClick(bool down) {
  // Checked on pressing only, not on release. The message is modal, so the test starts after the
  // operator has closed it.
  if (down) tellIfNoPlainFile(editFileAlarmSound_->text());  // the built-in sound plays instead
  testPlay_.SpBtnPlayAlarmClick(down, editFileAlarmSound_->text().toStdString(), editTimSound_->value());
}

// Reads both fields anew at each tick, so a name or interval changed during the test reaches
// testPlay_ at the next one. The file check is not repeated here, which keeps its message from
// coming up at every tick.
void TFormSettings::Timer1Timer() {
  testPlay_.Timer1Timer(editFileAlarmSound_->text().toStdString(), editTimSound_->value());
}

}  // namespace inc::gui
