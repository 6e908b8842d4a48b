// The settings dialog as the operator meets it: opened from the menu, its controls filled from
// the configuration file, "Да" writing the file and changing the running program, the close
// box discarding, the test play, a file that cannot be written; the autostart entry on disk.
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "core/autostart/autostart_entry.h"
#include "core/config/setting_keys.h"
#include "core/text/paths.h"
#include "core/text/system_error.h"
#include "gui/settings_dialog.h"
#include "main_window_rig.h"
#include "platform/autostart.h"

namespace inc::gui {
namespace {

namespace fs = std::filesystem;
using test::WindowRig;

// Binary mode keeps "\r\n" and "\n" apart, so callers compare exactly what was written. A file
// that cannot be opened yields an empty string, the same as an empty file.
std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An environment variable set for one test and put back afterwards.
class EnvOverride {
 public:
  // The members are initialised before the body runs, so had_ and old_ hold the state from before
  // the change. had_ is kept apart because qgetenv gives an empty array both for an unset variable
  // and for an empty one. Only the pointer to the name is stored, so the name must outlive the
  // object; the tests pass literals.
  EnvOverride(const char* name, const QString& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value.toUtf8());
  }
  ~EnvOverride() {
    // A variable that was unset has to be unset again: putting back the empty old_ would leave it
    // defined but empty, which later tests in the same process could tell apart.
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Takes the place of the real player: it makes no sound and keeps the names in the order they were
// asked for, so a test can check both which sound was played and how many times.
class RecordingSound final : public SoundPlayer {
 public:
  std::vector<std::string> played;
  void play(std::string_view name) override { played.emplace_back(name); }
};

// An autostart entry held in memory. No value means no entry, and set always succeeds. Tests fill
// data before the program starts to imitate an existing entry, or read it afterwards to see what
// the dialog registered.
class MemoryAutostart final : public Autostart {
 public:
  std::optional<std::string> data;
  std::optional<std::string> read() const override { return data; }
  Status set(std::string_view d) override {
    data = std::string(d);
    return {};
  }
  void remove() override { data.reset(); }
};

// The entry expected for the running test executable. It serves both ways: put in beforehand it
// makes the autostart box appear checked, and after "Да" it is the value the entry must equal.
std::string thisExecutablesCommand() {
  const QString exe = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
  return autostartCommand(pathFromUtf8(exe.toStdString()));
}

// Searches the whole tree below the parent, not just its direct children. A missing control is
// reported by name and comes back as null; EXPECT is used because ASSERT expands to a plain
// return, which a function with a result cannot contain.
template <class W>
W* child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Opens the dialog from the menu; `inspect` runs while it is up and must close it.
void withSettingsDialog(WindowRig& rig, const std::function<void(TFormSettings*)>& inspect) {
  QAction* item = rig.menuItem(QStringLiteral("Настройки"), QStringLiteral("Настройки"));
  // ASSERT leaves only this helper, not the test that called it, so after a failure here the
  // calling test goes on with its next statement.
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  test::whileModal<TFormSettings>([item] { item->trigger(); },
                                  [&](TFormSettings* d) {
                                    inspect(d);
                                    // When inspect has pressed "Да" or closed the dialog itself,
                                    // it is no longer visible and is not closed a second time.
                                    if (d->isVisible()) d->close();  // also after a failed assertion
                                  });
}

// Looks at the palette's text colour and accepts only the exact Qt::red, which is how the dialog
// marks the minutes label when the number is 0.
bool isRed(QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(Qt::red); }

// ---------- what the dialog shows ----------

TEST(SettingsDialog, CaptionsAndHintsLetterForLetter) {
  WindowRig rig;
  rig.start();
  withSettingsDialog(rig, [](TFormSettings* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Настойки"));
    // Object names paired with full captions. The comparison is exact, so the space at the end of
    // the floating window's caption counts too.
    const std::pair<const char*, const char*> boxes[] = {
        {"ChBoxAutorun", "Автозапуск программы"},
        {"ChBoxStartInTrey", "Скрывать в трей при запуске"},
        {"ChBoxMinToTrey", "Сворачивать в трей"},
        {"ChBoxOpenComStart", "Открывать порт при запуске"},
        {"ChBoxVerSHT10", "Программа"},
        {"ChBxOkruglenie", "Округлять температуру до десятых"},
        {"ChBoxShowWinTemper", "Показывать плавающее окно "},
        {"ChBoxSignalOffData", "Сигнализировать при отсутствии данных от инкубатора"},
        {"SignalOffDataSound", "Подавать звуковой сигнал"},
        {"ChBoxT1_en", "Т1"},
        {"ChBoxT2_en", "Т2"},
        {"ChBoxHM_en", "Влажности"}};
    for (const auto& [name, caption] : boxes)
      EXPECT_EQ(child<QCheckBox>(d, name)->text(), QString::fromUtf8(caption)) << name;
    // Cyrillic Te (0x0422) and Latin T (0x0054) look the same on screen and in this source, so the
    // code point is checked by number.
    EXPECT_EQ(child<QCheckBox>(d, "ChBoxT1_en")->text().at(0), QChar(0x0422));  // Cyrillic Te
    QCheckBox* sht10 = child<QCheckBox>(d, "ChBoxVerSHT10");
    // This box is present with its caption and hint, but must stay hidden while the dialog is up.
    EXPECT_FALSE(sht10->isVisible());
    EXPECT_EQ(sht10->toolTip(), QStringLiteral("Программа используется для прошивки с датчиком SHT10"));
    EXPECT_EQ(child<QLabel>(d, "Label3")->text(), QStringLiteral("Через сколько минут сохранять статистику"));
    for (const char* name : {"Edit2", "Label3"})
      EXPECT_EQ(child<QWidget>(d, name)->toolTip(), QStringLiteral("0 - не сохранять")) << name;
    QStringList groups;
    // Unlike the labels below, the groups are compared as a whole list: there must be exactly
    // these two, in the order findChildren returns them.
    for (QGroupBox* g : d->findChildren<QGroupBox*>()) groups << g->title();
    EXPECT_EQ(groups, (QStringList{"Разрешить тревогу от", "Звук тревоги"}));
    QStringList labels;
    for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Повтор звука через")));
    EXPECT_TRUE(labels.contains(QStringLiteral("сек.")));
    EXPECT_EQ(child<QToolButton>(d, "SpBtnFileAlarmSound")->text(), QStringLiteral("..."));
    EXPECT_TRUE(child<QToolButton>(d, "SpBtnPlayAlarm")->isCheckable());
    EXPECT_EQ(child<QPushButton>(d, "Button1")->text(), QStringLiteral("Да"));
    QSpinBox* minutes = child<QSpinBox>(d, "Edit2");
    QSpinBox* seconds = child<QSpinBox>(d, "EditTimSound");
    // Zero minutes is a legal value, as it means no saving. The seconds begin at 1, so the repeat
    // of the sound is at least 1000 ms and its timer cannot be given a zero interval from here.
    EXPECT_EQ(std::make_pair(minutes->minimum(), minutes->maximum()), std::make_pair(0, 60));
    EXPECT_EQ(std::make_pair(seconds->minimum(), seconds->maximum()), std::make_pair(1, 99));
    // A dialog of fixed size.
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    d->close();
  });
}

// The dialog finds the control of each key it shows by the name the key table gives it: a check
// box for a yes/no key, a number field for a number.
TEST(SettingsDialog, EveryKeyShownHasItsNamedControl) {
  WindowRig rig;
  rig.start();
  withSettingsDialog(rig, [](TFormSettings* d) {
    for (const SettingKey& k : settingKeys()) {
      // The name is passed with its length, so nothing here relies on a terminating zero after it.
      const QString name =
          QString::fromUtf8(k.control.name.data(), static_cast<qsizetype>(k.control.name.size()));
      // The state is a variant of pointers to members of SettingsFormControls. Only the type of
      // the pointer matters here, not where it points: it tells which kind of control the key must
      // have.
      std::visit(
          [&](auto state) {
            using State = decltype(state);
            if constexpr (std::is_same_v<State, bool SettingsFormControls::*>) {
              EXPECT_NE(d->findChild<QCheckBox*>(name), nullptr) << k.key;
            } else if constexpr (std::is_same_v<State, int SettingsFormControls::*>) {
              EXPECT_NE(d->findChild<QSpinBox*>(name), nullptr) << k.key;
            } else {
              // Neither a yes/no nor a number pointer: such a key has no control of these two
              // kinds, and its name in the table must be empty. A new kind of state would land
              // here and fail as soon as it had a name.
              EXPECT_TRUE(name.isEmpty()) << k.key;
            }
          },
          k.control.state);
    }
    d->close();
  });
}

// Three sources meet in the dialog: the configuration file, the autostart entry, and the running
// program's options, from which the sound name comes.
TEST(SettingsDialog, OpensWithTheFileAndTheSoundInMemory) {
  WindowRig rig;
  MemoryAutostart autostart;
  autostart.data = thisExecutablesCommand();
  rig.autostart = &autostart;
  // The values are mixed so that a control wired to the wrong key shows up. $0A is hexadecimal, so
  // the seconds must read 10. SignalOffDataSound=1 stands beside SignalOffData=0 on purpose: the
  // sound box must still come up unchecked and disabled.
  rig.writeIni(
      "[Form]\r\nStartInTrey=1\r\nMinToTrey=0\r\n"
      "[ComPort1]\r\nOpenStart=1\r\nSignalOffData=0\r\nSignalOffDataSound=1\r\n"
      "[Temperature]\r\nOkruglenie=0\r\nShowWindow=1\r\n"
      "[Alarm]\r\nSound=file.wav\r\nTimeSound=$0A\r\nT1_enable=1\r\nT2_enable=0\r\nHM_enable=1\r\n"
      "[LogFile]\r\nTime=0\r\n");
  MainWindow& w = rig.start();
  // The file says file.wav, so finding this other name in the edit shows that the dialog takes it
  // from memory.
  inc::test::changeOptions(w.station(), [&](Options& o) { o.AlarmSoundName = "changed in memory.wav"; });
  withSettingsDialog(rig, [](TFormSettings* d) {
    const std::pair<const char*, bool> marks[] = {
        {"ChBoxAutorun", true},        {"ChBoxStartInTrey", true},    {"ChBoxMinToTrey", false},
        {"ChBoxOpenComStart", true},   {"ChBxOkruglenie", false},     {"ChBoxShowWinTemper", true},
        {"ChBoxSignalOffData", false}, {"SignalOffDataSound", false}, {"ChBoxT1_en", true},
        {"ChBoxT2_en", false},         {"ChBoxHM_en", true}};
    for (const auto& [name, checked] : marks)
      EXPECT_EQ(child<QCheckBox>(d, name)->isChecked(), checked) << name;
    EXPECT_FALSE(child<QCheckBox>(d, "SignalOffDataSound")->isEnabled());
    // Time=0 in the file has to colour the label on opening, before anyone edits the number.
    EXPECT_EQ(child<QSpinBox>(d, "Edit2")->value(), 0);
    EXPECT_TRUE(isRed(child<QLabel>(d, "Label3")));
    EXPECT_EQ(child<QSpinBox>(d, "EditTimSound")->value(), 10);
    EXPECT_EQ(child<QLineEdit>(d, "EditFileAlarmSound")->text(), QStringLiteral("changed in memory.wav"));
    d->close();
  });
}

// ---------- "Да" ----------

TEST(SettingsDialog, DaWritesTheFileAndChangesTheRunningProgramAtOnce) {
  WindowRig rig;
  MemoryAutostart autostart;
  rig.autostart = &autostart;
  rig.trayAvailable = true;  // the minimise option reaches a tray
  rig.writeIni("[Form]\r\nTop=0\r\n");
  MainWindow& w = rig.start();
  // Switched on first, so that finding it off after the dialog shows that the unchecked box
  // reached the running program.
  inc::test::changeOptions(w.station(), [&](Options& o) { o.FloatingWindowEnabled = true; });
  withSettingsDialog(rig, [](TFormSettings* d) {
    child<QCheckBox>(d, "ChBoxAutorun")->setChecked(true);
    child<QCheckBox>(d, "ChBoxMinToTrey")->setChecked(true);
    child<QCheckBox>(d, "ChBxOkruglenie")->setChecked(false);
    child<QCheckBox>(d, "ChBoxShowWinTemper")->setChecked(false);
    child<QCheckBox>(d, "ChBoxSignalOffData")->setChecked(true);
    child<QCheckBox>(d, "SignalOffDataSound")->setChecked(true);
    child<QCheckBox>(d, "ChBoxHM_en")->setChecked(false);
    child<QSpinBox>(d, "Edit2")->setValue(1);
    child<QSpinBox>(d, "EditTimSound")->setValue(7);
    child<QLineEdit>(d, "EditFileAlarmSound")->setText(QStringLiteral("/звуки/тревога.wav"));
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
  });
  // A successful "Да" closes the dialog by itself; nothing modal may be left behind.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Each control changed reaches the file (the file's bytes are the core's to pin).
  const Settings stored = rig.stored();
  // Read back while the program is still running, so these values were written by the button and
  // not by the closing of the window.
  EXPECT_TRUE(stored.Form.MinToTrey);
  EXPECT_FALSE(stored.Temperature.Okruglenie);
  EXPECT_TRUE(stored.ComPort1.SignalOffData && stored.ComPort1.SignalOffDataSound);
  EXPECT_FALSE(stored.Alarm.HM_enable);
  EXPECT_EQ(stored.LogFile.Time, 1);
  EXPECT_EQ(stored.Alarm.TimeSound, 7);
  // The line break in front ties the search to the start of a line. Without it, TimeSound= and
  // SignalOffDataSound= would match as well.
  EXPECT_EQ(fileBytes(rig.ini()).find("\nSound="), std::string::npos);  // written at closing

  const Options& o = w.station().options();
  EXPECT_FALSE(o.RoundTemperatures);
  EXPECT_FALSE(o.FloatingWindowEnabled);
  EXPECT_FALSE(w.station().graph().floatingWindowOn());  // the check mark of "Окно Т"
  EXPECT_TRUE(o.NoDataAlarmEnabled && o.NoDataSoundEnabled);
  EXPECT_FALSE(o.HmAlarmEnabled);
  EXPECT_EQ(o.SaveIntervalMinutes, 1);
  EXPECT_EQ(o.AlarmSoundName, "/звуки/тревога.wav");
  auto* save = rig.find<QTimer>("TimerSaveFile");
  EXPECT_TRUE(save->isActive());
  // 1 minute from the dialog is 1 × 60000 ms. The check of the remaining time allows up to 5000 ms
  // to have passed since the click, so a slow machine does not fail it.
  EXPECT_EQ(save->interval(), 60000);
  EXPECT_GT(save->remainingTime(), 55000);  // counted from the confirmation
  // 7 seconds from the dialog, 7 × 1000 ms.
  EXPECT_EQ(rig.find<QTimer>("TimerAlarmSound")->interval(), 7000);
  EXPECT_TRUE(w.trayIcon().logic().MinimizeToTray);
  EXPECT_EQ(autostart.data, thisExecutablesCommand());

  // The sound name reaches the file at closing.
  w.close();
  EXPECT_EQ(rig.stored().Alarm.Sound, "/звуки/тревога.wav");
}

TEST(SettingsDialog, CloseBoxDiscardsEvenAChosenSoundFile) {
  WindowRig rig;
  // The name the rig's file chooser hands back when the "..." button asks for a sound.
  rig.dialogs.soundFile = QStringLiteral("/tmp/другой.wav");
  MainWindow& w = rig.start();
  const std::string before = w.station().options().AlarmSoundName;
  withSettingsDialog(rig, [&](TFormSettings* d) {
    child<QCheckBox>(d, "ChBxOkruglenie")->setChecked(false);
    QTest::mouseClick(child<QToolButton>(d, "SpBtnFileAlarmSound"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(d, "EditFileAlarmSound")->text(), QStringLiteral("/tmp/другой.wav"));
    d->close();
  });
  // The chooser was opened once and was offered the name in use at that moment.
  EXPECT_EQ(rig.dialogs.proposedSoundNames, std::vector<QString>{QString::fromStdString(before)});
  EXPECT_EQ(w.station().options().AlarmSoundName, before);
  EXPECT_TRUE(w.station().options().RoundTemperatures);
  // The rig wrote no file for this test, so a file here could only come from a dialog that saved
  // although it was dismissed.
  EXPECT_FALSE(fs::exists(rig.ini()));
}

TEST(SettingsDialog, MinutesAndTheNoDataBoxChangeTheirNeighboursAtOnce) {
  WindowRig rig;
  rig.writeIni("[ComPort1]\r\nSignalOffData=1\r\nSignalOffDataSound=1\r\n");
  MainWindow& w = rig.start();
  withSettingsDialog(rig, [](TFormSettings* d) {
    QSpinBox* minutes = child<QSpinBox>(d, "Edit2");
    QLabel* label3 = child<QLabel>(d, "Label3");
    EXPECT_FALSE(isRed(label3));
    minutes->setFocus();
    // With the old number selected, the first key typed replaces it instead of being added to it.
    minutes->selectAll();
    QTest::keyClicks(minutes, "0");
    EXPECT_EQ(minutes->value(), 0);
    EXPECT_TRUE(isRed(label3));
    // Neither a number beyond the range nor a text that is no number moves the up-down.
    minutes->selectAll();
    // The 7 is within 0 to 60 and is taken at once; the 5 would make 75, which is out of range, so
    // it is refused and 7 remains.
    QTest::keyClicks(minutes, "75");
    EXPECT_EQ(minutes->value(), 7);
    minutes->selectAll();
    QTest::keyClicks(minutes, "x");
    // Neither the letter nor the erasing after it produces a number, so the last good value, 7,
    // stays and the label keeps its normal colour.
    QTest::keyClick(minutes, Qt::Key_Backspace);
    EXPECT_EQ(minutes->value(), 7);
    EXPECT_FALSE(isRed(label3));
    // Values set from code must colour the label just as typed ones do. The last of them, 0, is
    // left standing for "Да" to store, which is why the save timer is expected to be stopped
    // below.
    minutes->setValue(0);
    EXPECT_TRUE(isRed(label3));
    minutes->setValue(12);
    EXPECT_FALSE(isRed(label3));
    minutes->setValue(0);

    QCheckBox* noData = child<QCheckBox>(d, "ChBoxSignalOffData");
    QCheckBox* sound = child<QCheckBox>(d, "SignalOffDataSound");
    EXPECT_TRUE(sound->isEnabled() && sound->isChecked());
    // Switching the no-data alarm off also clears its sound box, not merely greys it, so the file
    // must end up with both keys off although it began with both on.
    QTest::mouseClick(noData, Qt::LeftButton);
    EXPECT_FALSE(sound->isChecked());
    EXPECT_FALSE(sound->isEnabled());
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
  });
  EXPECT_FALSE(rig.find<QTimer>("TimerSaveFile")->isActive());
  EXPECT_EQ(w.station().options().SaveIntervalMinutes, 0);
  const Settings s = rig.stored();
  EXPECT_EQ(s.LogFile.Time, 0);
  EXPECT_FALSE(s.ComPort1.SignalOffData);
  EXPECT_FALSE(s.ComPort1.SignalOffDataSound);
}

TEST(SettingsDialog, TestPlayRepeatsWithTheSecondsAsTheyStandAfterEachPlay) {
  WindowRig rig;
  RecordingSound sound;
  rig.sound = &sound;
  rig.start();
  withSettingsDialog(rig, [&](TFormSettings* d) {
    auto* timer1 = d->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer1, nullptr);
    EXPECT_FALSE(timer1->isActive());
    child<QLineEdit>(d, "EditFileAlarmSound")->setText(QStringLiteral("проба.wav"));
    QToolButton* play = child<QToolButton>(d, "SpBtnPlayAlarm");
    // The first press plays at once and then starts the timer. No file was written for this test,
    // so the 3000 ms below comes from the default seconds.
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(play->isChecked());
    EXPECT_EQ(sound.played, std::vector<std::string>{"проба.wav"});
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 3000);

    child<QSpinBox>(d, "EditTimSound")->setValue(10);
    EXPECT_EQ(timer1->interval(), 3000);  // the repetition under way keeps its pace
    // Calling the handler directly spares the test the wait. It plays again and only then reads
    // the seconds field, so the interval becomes 10 × 1000 ms.
    d->Timer1Timer();                     // Timer1 fires
    EXPECT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(timer1->interval(), 10000);

    // The second press releases the button and stops the timer without playing, so the count stays
    // at 2 to the end.
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(timer1->isActive());
    d->close();
  });
  EXPECT_EQ(sound.played.size(), 2u);
}

// A pipe in the sound's edit is told when ▶ is pressed, and never read: the player is handed
// the name as an alarm would hand it, and plays the built-in sound instead.
TEST(SettingsDialog, TestPlayOfAPipeTellsItIsNoPlainFile) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("alarm.wav"));
  // Nobody writes to this pipe, so a blocking attempt to open it for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  WindowRig rig;
  RecordingSound sound;
  rig.sound = &sound;
  rig.start();
  withSettingsDialog(rig, [&](TFormSettings* d) {
    child<QLineEdit>(d, "EditFileAlarmSound")->setText(fifo);
    QTest::mouseClick(child<QToolButton>(d, "SpBtnPlayAlarm"), Qt::LeftButton);
    ASSERT_EQ(rig.dialogs.messages.size(), 1u);
    EXPECT_NE(rig.dialogs.messages[0].find(kNotPlainFileText), std::string::npos) << rig.dialogs.messages[0];
    EXPECT_EQ(sound.played, std::vector<std::string>{fifo.toStdString()});
    d->close();
  });
}

TEST(SettingsDialog, FileThatCannotBeWrittenIsToldAndTheDialogStaysOpen) {
  WindowRig rig;
  fs::create_directory(rig.ini());  // a directory where the file should be
  MainWindow& w = rig.start();
  withSettingsDialog(rig, [&](TFormSettings* d) {
    child<QCheckBox>(d, "ChBxOkruglenie")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    d->close();
  });
  // The whole list is compared: one failed write gives exactly one message, with the path in it.
  EXPECT_EQ(rig.dialogs.messages, std::vector<std::string>{"Unable to write to " + pathText(rig.ini())});
  // The box was unchecked, yet rounding stays on: when the file cannot be written, the running
  // program keeps its old options too.
  EXPECT_TRUE(w.station().options().RoundTemperatures);
}

// ---------- the autostart entry ----------

TEST(SettingsDialog, AutostartCheckBoxWritesAndRemovesTheXdgEntry) {
  QTemporaryDir config;
  // Set before the rig is made, so that the program finds the temporary folder and the user's own
  // autostart entries stay untouched. Destruction runs in reverse, which restores the variable
  // before the folder is deleted.
  const EnvOverride home("XDG_CONFIG_HOME", config.path());
  const fs::path entry = test::toPath(config.path()) / "autostart" / desktopEntryFileName();
  WindowRig rig;  // the system's autostart: the XDG entry
  rig.start();
  withSettingsDialog(rig, [](TFormSettings* d) {
    EXPECT_FALSE(child<QCheckBox>(d, "ChBoxAutorun")->isChecked());
    child<QCheckBox>(d, "ChBoxAutorun")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
  });
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_EQ(fileBytes(entry), desktopEntryText(thisExecutablesCommand()));

  // A second opening in the same run has to read the entry back from disk and show the box
  // checked; unchecking it and pressing "Да" then deletes the file.
  withSettingsDialog(rig, [](TFormSettings* d) {
    EXPECT_TRUE(child<QCheckBox>(d, "ChBoxAutorun")->isChecked());
    child<QCheckBox>(d, "ChBoxAutorun")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
  });
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

// Started with --data-dir and --decimal, the program autostarts with them.
TEST(SettingsDialog, AutostartEntryRepeatsTheOptionsOfThisRun) {
  QTemporaryDir config;
  const EnvOverride home("XDG_CONFIG_HOME", config.path());
  WindowRig rig;
  // The folder has a space and a dollar sign to exercise the quoting. In the expected text $x
  // appears as \\$x: one backslash escapes the dollar inside the quotes, and that backslash is
  // itself doubled in the entry file.
  rig.autostartOptions = {"--data-dir", "/home/u/My Data/$x", "--decimal", "."};
  rig.start();
  withSettingsDialog(rig, [](TFormSettings* d) {
    child<QCheckBox>(d, "ChBoxAutorun")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
  });
  EXPECT_EQ(platform::XdgAutostart().read(),
            thisExecutablesCommand() + R"( "--data-dir" "/home/u/My Data/\\$x" "--decimal" ".")");
}

TEST(SettingsDialog, AutostartEntryOfAnotherFormShowsUncheckedAndDaDeletesIt) {
  QTemporaryDir config;
  const EnvOverride home("XDG_CONFIG_HOME", config.path());
  platform::XdgAutostart xdg;
  // The path without its quotes: the entry of some other program version.
  const QString exe = QCoreApplication::applicationFilePath();
  const Status set = xdg.set(exe.toStdString());
  ASSERT_TRUE(set) << set.error();
  WindowRig rig;
  rig.start();
  withSettingsDialog(rig, [](TFormSettings* d) {
    EXPECT_FALSE(child<QCheckBox>(d, "ChBoxAutorun")->isChecked());
    // Nothing is changed in the dialog before the press: an unchecked box alone means that the
    // entry has to go, even one the program does not recognise as its own.
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
  });
  EXPECT_EQ(xdg.read(), std::nullopt);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits;
// the path is what gets quoted.
struct OddPath {
  const char* name;
  const char* path;
};

class XdgAutostartEntry : public ::testing::TestWithParam<OddPath> {};

TEST_P(XdgAutostartEntry, WrittenInFullReadBackAndRemoved) {
  QTemporaryDir config;
  const EnvOverride home("XDG_CONFIG_HOME", config.path());
  const fs::path dir = test::toPath(config.path()) / "autostart";
  platform::XdgAutostart xdg;  // the directory from the environment
  ASSERT_EQ(xdg.entryFile(), dir / desktopEntryFileName());
  EXPECT_EQ(xdg.read(), std::nullopt);
  EXPECT_FALSE(fs::exists(dir));  // looking creates nothing

  const std::string command = desktopExecCommand(pathFromUtf8(GetParam().path));
  const Status set = xdg.set(command);
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(fileBytes(*xdg.entryFile()),
            "[Desktop Entry]\nType=Application\nName=Инкубатор\nExec=" + command + "\nTerminal=false\n");
  // An Exec value ends with its line, so a raw line break taken over from the LineBreak path would
  // cut the command short. Equality here shows that it came back complete.
  EXPECT_EQ(xdg.read(), command);
  const Status replaced = xdg.set(command);
  ASSERT_TRUE(replaced) << replaced.error();  // replaced, not added to
  EXPECT_EQ(xdg.read(), command);

  xdg.remove();
  EXPECT_FALSE(fs::exists(*xdg.entryFile()));
  xdg.remove();  // nothing there: nothing happens
  EXPECT_EQ(xdg.read(), std::nullopt);
}

// Apart from the plain one, each path holds characters with a meaning of their own in an Exec line
// or in the file. In the Backslash case the literal stands for /opt/a\b\\c/incubator, a single and
// a double backslash.
INSTANTIATE_TEST_SUITE_P(Paths, XdgAutostartEntry,
                         ::testing::Values(OddPath{"Plain", "/usr/bin/incubator"},
                                           OddPath{"Spaces", "/home/u/My Apps/incubator"},
                                           OddPath{"Quotes", "/opt/\"q\"/it's/incubator"},
                                           OddPath{"Percent", "/opt/100%/%u/incubator"},
                                           OddPath{"Dollar", "/opt/$HOME/${X}/incubator"},
                                           OddPath{"Backslash", "/opt/a\\b\\\\c/incubator"},
                                           OddPath{"LineBreak", "/opt/a\nExec=/bin/evil/incubator"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XdgAutostartEntryFailure, AFileInTheWayIsToldWithTheSystemsReason) {
  QTemporaryDir config;
  // The temporary stream is closed at the end of this statement, so the plain file is complete
  // before set tries to use its path as a folder.
  std::ofstream(test::toPath(config.path()) / "autostart") << "not a directory";
  platform::XdgAutostart xdg(test::toPath(config.path()) / "autostart");
  const Status set = xdg.set("\"/x\"");
  const std::string& error = set.error();
  EXPECT_FALSE(set);
  EXPECT_NE(error.find("autostart"), std::string::npos) << error;
  // "autostart" has 9 characters, so the message must be longer than 9 + 2 = 11: the bare name
  // with a separator after it would not do.
  EXPECT_GT(error.size(), std::string("autostart").size() + 2) << error;
  xdg.remove();  // out of reach: nothing happens
  EXPECT_EQ(xdg.read(), std::nullopt);
}

}  // namespace
}  // namespace inc::gui
