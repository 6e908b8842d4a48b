// The settings dialog's logic: what its controls show when it opens (file, autostart entry,
// sound name in memory), what "Да" writes and changes in the running program, its failures,
// and the test play of the alarm sound.
#include <sstream>

#include "core/autostart/autostart_entry.h"
#include "core/config/settings.h"
#include "core/settings/settings_form.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::FakeAutostart;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// The controls in one line, so that a table row shows every difference at once.
std::string describe(const SettingsFormControls& c) {
  // Besides the values, the text carries two derived states: "(off)" when the no-data sound box is
  // greyed and "(red)" when the minutes label is red. A row in the table therefore fails if either
  // state is wrong, even with all values right.
  std::ostringstream o;
  o << "autorun=" << c.ChBoxAutorun << " startInTrey=" << c.ChBoxStartInTrey
    << " minToTrey=" << c.ChBoxMinToTrey << " openCom=" << c.ChBoxOpenComStart << " sht10=" << c.ChBoxVerSHT10
    << " round=" << c.ChBxOkruglenie << " floating=" << c.ChBoxShowWinTemper
    << " noData=" << c.ChBoxSignalOffData << " noDataSound=" << c.SignalOffDataSound
    << (c.SignalOffDataSoundEnabled ? "" : "(off)") << " minutes=" << c.UpDwTimeSaveFile
    << (c.label3IsRed() ? "(red)" : "") << " t1=" << c.ChBoxT1_en << " t2=" << c.ChBoxT2_en
    << " hm=" << c.ChBoxHM_en << " sound=" << c.EditFileAlarmSound << " seconds=" << c.UpDown1;
  return o.str();
}

// The quotes are part of the stored autostart entry, not just C++ quoting; the autorun box
// compares against this whole string.
const std::string kCommand = "\"/opt/incubator/bin/incubator\"";

// Everything a dialog needs around it, with fakes for timers, autostart and message boxes. Forms
// made here keep pointers to these members and a callback that captures the rig, so the rig has to
// outlive them and stay where it is.
struct FormRig {
  TempDir dir;
  Options options;
  test::CountingTimers timers;
  FakeAutostart autostart;
  test::RecordingDialogs dialogs;
  bool minimizeToTray = false;

  // Only the path: there is no file until a test writes one or a dialog saves.
  fs::path ini() const { return dir / kConfigFileName; }
  // The options as they stand now go into the dialog; what it applies comes back here.
  SettingsForm form(const fs::path& iniFile) {
    // The callback replaces the rig's options as a whole, so a form made later starts from what an
    // earlier one applied.
    return SettingsForm({iniFile, kCommand, options, [this](const Options& o) { options = o; }, &timers,
                         &autostart, &dialogs, &minimizeToTray});
  }
  SettingsForm form() { return form(ini()); }
  // A dialog over a station's options and timers, as the window opens it.
  SettingsForm form(test::StationRig& station) {
    // Options and timers belong to the station here, while the file, autostart entry and dialogs
    // are still the rig's. The null pointer means there is no minimize flag to set, and saving has
    // to work without one.
    return SettingsForm({ini(), kCommand, station.station.options(),
                         [&station](const Options& o) { station.station.applyOptions(o); }, &station.timers,
                         &autostart, &dialogs, nullptr});
  }
};

// ---------- opening ----------

struct OpeningCase {
  const char* name;
  std::string ini;  // the configuration file; empty: no file
  // The full text from describe(), so each row also pins the controls its file does not mention.
  std::string expected;
};

// The rows pin how file numbers reach the up-down fields: seconds stay within 1 to 99, so 0 shows
// as 1 and $FFFF as 99, while 90 minutes show as 60. Zero minutes is a valid value and turns the
// label red. Hexadecimal is read in both spellings, so 0x0A shows as 10.
class SettingsFormOpening : public ::testing::TestWithParam<OpeningCase> {};

// The sound name in memory differs from the one a row may put in the file. The dialog has to show
// the one in memory, because a name changed while the program runs is not in the file until
// closing.
TEST_P(SettingsFormOpening, ControlsShowTheFileAndTheSoundInMemory) {
  FormRig rig;
  if (!GetParam().ini.empty()) writeBytes(rig.ini(), GetParam().ini);
  rig.options.AlarmSoundName = "в памяти.wav";
  EXPECT_EQ(describe(rig.form().FormCreate()), GetParam().expected);
}

// A negative save interval is no interval: the dialog reads it as the default, as start-up does,
// so that it shows what the program runs with and "Да" does not turn the periodic save off.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFormOpening,
    ::testing::Values(OpeningCase{"NoFileGivesTheDefaults", "",
                                  "autorun=0 startInTrey=0 minToTrey=0 openCom=0 sht10=0 round=1 floating=0 "
                                  "noData=0 noDataSound=0(off) minutes=10 t1=1 t2=1 hm=1 sound=в памяти.wav "
                                  "seconds=3"},
                      OpeningCase{
                          "EveryKeyTheOtherWay",
                          "[Form]\r\nStartInTrey=1\r\nMinToTrey=1\r\n"
                          "[ComPort1]\r\nOpenStart=1\r\nSignalOffData=1\r\nSignalOffDataSound=1\r\n"
                          "[Temperature]\r\nOkruglenie=0\r\nShowWindow=1\r\n[Programm]\r\nSHT10=1\r\n"
                          "[Alarm]\r\nSound=в файле.wav\r\nT1_enable=0\r\nT2_enable=0\r\nHM_enable=0\r\n"
                          "TimeSound=0x0A\r\n[LogFile]\r\nTime=0\r\n",
                          "autorun=0 startInTrey=1 minToTrey=1 openCom=1 sht10=1 round=0 floating=1 "
                          "noData=1 noDataSound=1 minutes=0(red) t1=0 t2=0 hm=0 sound=в памяти.wav "
                          "seconds=10"},
                      OpeningCase{"SoundBoxWithoutItsWarningIsClearedAndGreyed",
                                  "[ComPort1]\r\nSignalOffData=0\r\nSignalOffDataSound=1\r\n",
                                  "autorun=0 startInTrey=0 minToTrey=0 openCom=0 sht10=0 round=1 floating=0 "
                                  "noData=0 noDataSound=0(off) minutes=10 t1=1 t2=1 hm=1 sound=в памяти.wav "
                                  "seconds=3"},
                      OpeningCase{"NumbersOutsideTheUpDownsStopAtTheirEnds",
                                  "[Alarm]\r\nTimeSound=0\r\n[LogFile]\r\nTime=90\r\n",
                                  "autorun=0 startInTrey=0 minToTrey=0 openCom=0 sht10=0 round=1 floating=0 "
                                  "noData=0 noDataSound=0(off) minutes=60 t1=1 t2=1 hm=1 sound=в памяти.wav "
                                  "seconds=1"},
                      OpeningCase{"NegativeMinutesAndTooManySeconds",
                                  "[Alarm]\r\nTimeSound=$FFFF\r\n[LogFile]\r\nTime=-5\r\n",
                                  "autorun=0 startInTrey=0 minToTrey=0 openCom=0 sht10=0 round=1 floating=0 "
                                  "noData=0 noDataSound=0(off) minutes=10 t1=1 t2=1 hm=1 sound=в памяти.wav "
                                  "seconds=99"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AutorunCase {
  const char* name;
  // No value means that there is no entry at all, which is a different case from an entry holding
  // an empty string; both leave the box unchecked.
  std::optional<std::string> entry;
  bool checked;
};

class SettingsFormAutorun : public ::testing::TestWithParam<AutorunCase> {};

// The comparison is exact: a path without quotes, in another letter case or followed by an
// argument counts as a different command.
TEST_P(SettingsFormAutorun, CheckedOnlyForThisExecutablesQuotedPath) {
  FormRig rig;
  rig.autostart.data = GetParam().entry;
  EXPECT_EQ(rig.form().FormCreate().ChBoxAutorun, GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFormAutorun,
    ::testing::Values(AutorunCase{"NoEntry", std::nullopt, false},
                      AutorunCase{"ExactlyThePathInQuotes", kCommand, true},
                      AutorunCase{"WithoutQuotes", "/opt/incubator/bin/incubator", false},
                      AutorunCase{"OtherLetterCase", "\"/opt/Incubator/bin/incubator\"", false},
                      AutorunCase{"WithAnArgument", kCommand + " --demo", false},
                      AutorunCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The controls go from opening to saving unedited. An entry in another form is shown as unchecked,
// and saving an unchecked box removes whatever entry is there, so pressing "Да" without touching
// anything still deletes it.
TEST(SettingsFormAutorun, UncheckedEntryOfAnotherFormIsDeletedByDa) {
  FormRig rig;
  rig.autostart.data = "/opt/incubator/bin/incubator";  // no quotes: shown unchecked
  SettingsForm form = rig.form();
  ASSERT_TRUE(form.Button1Click(form.FormCreate()));
  EXPECT_EQ(rig.autostart.removes, 1);
  EXPECT_EQ(rig.autostart.data, std::nullopt);
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

// ---------- the sound box follows the no-data box ----------

TEST(SettingsFormControlsTest, UncheckingTheNoDataWarningClearsAndGreysItsSound) {
  // Setting the field does not run the click handler, so the test calls it after each change, as a
  // real click would. The handler works from the box's current state and does not toggle anything,
  // which is why a second call with the box still checked changes nothing.
  SettingsFormControls c;
  c.ChBoxSignalOffData = true;
  c.ChBoxSignalOffDataClick();
  EXPECT_TRUE(c.SignalOffDataSoundEnabled);
  c.SignalOffDataSound = true;
  c.ChBoxSignalOffDataClick();  // checked again: the sound box keeps its mark
  EXPECT_TRUE(c.SignalOffDataSound);
  c.ChBoxSignalOffData = false;
  c.ChBoxSignalOffDataClick();
  EXPECT_FALSE(c.SignalOffDataSound);
  EXPECT_FALSE(c.SignalOffDataSoundEnabled);
  c.ChBoxSignalOffData = true;
  c.ChBoxSignalOffDataClick();  // offered again, but not checked again
  EXPECT_TRUE(c.SignalOffDataSoundEnabled);
  EXPECT_FALSE(c.SignalOffDataSound);
}

// ---------- "Да" ----------

SettingsFormControls everythingChanged() {
  // Starts from the default controls and moves nearly all of them to another value, so that a key
  // or option which is not carried over shows up in the comparisons.
  SettingsFormControls c;
  c.ChBoxAutorun = true;
  c.ChBoxStartInTrey = true;
  c.ChBoxMinToTrey = true;
  c.ChBoxOpenComStart = true;
  c.ChBoxVerSHT10 = true;
  c.ChBxOkruglenie = false;
  c.ChBoxShowWinTemper = true;
  c.ChBoxSignalOffData = true;
  // The enabled state of this box is left as constructed. It has to start as enabled, or the
  // comparison with a reopened dialog would differ by "(off)".
  c.SignalOffDataSound = true;
  // One minute becomes a timer interval of 60000 ms.
  c.UpDwTimeSaveFile = 1;
  c.ChBoxT1_en = false;
  // T2 stays on between two alarms that are off, so swapping it with T1 or HM in the file or the
  // options would show.
  c.ChBoxT2_en = true;
  c.ChBoxHM_en = false;
  c.EditFileAlarmSound = "/home/оператор/звук тревоги.wav";
  c.UpDown1 = 15;
  return c;
}

// Saving edits the existing file instead of rewriting it: the comment, the unrelated Top key and
// the bytes that are not UTF-8 have to survive unchanged.
TEST(SettingsFormSave, WritesTheDialogKeysAndAppliesEveryOption) {
  FormRig rig;
  // "; мой файл" and "старый.wav" in Windows-1251, as the file holds them.
  writeBytes(rig.ini(),
             "; \xEC\xEE\xE9 \xF4\xE0\xE9\xEB\r\n[Form]\r\nTop=5\r\n"
             "[Alarm]\r\nSound=\xF1\xF2\xE0\xF0\xFB\xE9.wav\r\n");
  ASSERT_TRUE(rig.form().Button1Click(everythingChanged()));

  // New keys go to the end of their section if it exists, as StartInTrey does after Top; missing
  // sections are added at the end of the file. The old Sound value stays although the dialog holds
  // another name.
  EXPECT_EQ(readBytes(rig.ini()),
            "; \xEC\xEE\xE9 \xF4\xE0\xE9\xEB\r\n"
            "[Form]\r\nTop=5\r\nStartInTrey=1\r\nMinToTrey=1\r\n"
            "[Alarm]\r\nSound=\xF1\xF2\xE0\xF0\xFB\xE9.wav\r\nTimeSound=15\r\n"
            "T1_enable=0\r\nT2_enable=1\r\nHM_enable=0\r\n"
            "[ComPort1]\r\nOpenStart=1\r\nSignalOffData=1\r\nSignalOffDataSound=1\r\n"
            "[LogFile]\r\nTime=1\r\n"
            "[Temperature]\r\nOkruglenie=0\r\nShowWindow=1\r\n"
            "[Programm]\r\nSHT10=1\r\n");

  // These values arrive through the callback given to the form, not through the file.
  const Options& o = rig.options;
  EXPECT_TRUE(o.NoDataAlarmEnabled);
  EXPECT_TRUE(o.NoDataSoundEnabled);
  EXPECT_EQ(o.SaveIntervalMinutes, 1);
  EXPECT_FALSE(o.T1AlarmEnabled);
  EXPECT_TRUE(o.T2AlarmEnabled);
  EXPECT_FALSE(o.HmAlarmEnabled);
  EXPECT_FALSE(o.RoundTemperatures);
  EXPECT_TRUE(o.FloatingWindowEnabled);
  // The sound name changes in memory only; closing writes it.
  EXPECT_EQ(o.AlarmSoundName, "/home/оператор/звук тревоги.wav");
  EXPECT_TRUE(rig.minimizeToTray);
  // Comparing the whole list also shows that the interval was set exactly once.
  EXPECT_EQ(rig.timers.saveFileIntervals, std::vector<int>{60000});
  EXPECT_EQ(rig.timers.alarmSoundIntervals, std::vector<int>{15000});
  EXPECT_EQ(rig.autostart.data, kCommand);
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

// Two separate dialogs are used, so nothing can carry over inside the form. The values have to
// come back through the file, the sound name through the options and the autorun mark through the
// autostart entry.
TEST(SettingsFormSave, WhatTheDialogOpensWithIsWhatItSaved) {
  FormRig rig;
  ASSERT_TRUE(rig.form().Button1Click(everythingChanged()));
  EXPECT_EQ(describe(rig.form().FormCreate()), describe(everythingChanged()));
}

TEST(SettingsFormSave, NoDataWarningUncheckedWritesZeroForBothAndSilencesIt) {
  FormRig rig;
  // Switched on beforehand, so that finding it off at the end proves that saving turned it off.
  rig.options.NoDataSoundEnabled = true;
  SettingsFormControls c = everythingChanged();
  c.ChBoxSignalOffData = false;
  // Clears the sound mark that everythingChanged() set; assigning the box alone would leave it
  // checked.
  c.ChBoxSignalOffDataClick();
  ASSERT_TRUE(rig.form().Button1Click(c));
  const Settings s = loadSettings(rig.ini());
  EXPECT_FALSE(s.ComPort1.SignalOffData);
  EXPECT_FALSE(s.ComPort1.SignalOffDataSound);
  EXPECT_FALSE(rig.options.NoDataAlarmEnabled);
  EXPECT_FALSE(rig.options.NoDataSoundEnabled);
}

// With zero minutes no periodic save will come to empty the pending text, so a reading must not be
// added to it. The reading still reaches the log as one line.
TEST(SettingsFormSave, ZeroMinutesStopThePeriodicSaveAndNothingAccumulatesForIt) {
  test::StationRig station;
  FormRig rig;
  SettingsForm form = rig.form(station);
  // Starting from the opened controls keeps the other settings as they are, so only the minutes
  // differ.
  SettingsFormControls c = form.FormCreate();
  c.UpDwTimeSaveFile = 0;
  EXPECT_TRUE(c.label3IsRed());
  ASSERT_TRUE(form.Button1Click(c));
  // The timer is told about the zero interval too; the call is not skipped.
  EXPECT_EQ(station.timers.saveFileIntervals, std::vector<int>{0});
  EXPECT_EQ(station.station.options().SaveIntervalMinutes, 0);
  station.feed(test::exampleFrame());
  EXPECT_EQ(station.log.lineCount(), 1u);
  EXPECT_EQ(station.station.pendingLogText(), "");
}

// The new rounding reaches the station through applyOptions(), so the next frame is decoded with
// it and no restart is needed. The fraction 0.375 has three decimals, so rounding to one would
// show in the text.
TEST(SettingsFormSave, RoundingChangedByDaDecodesTheNextReadingUnrounded) {
  test::StationRig station;
  FormRig rig;
  SettingsForm form = rig.form(station);
  SettingsFormControls c = form.FormCreate();
  c.ChBxOkruglenie = false;
  ASSERT_TRUE(form.Button1Click(c));
  station.feed(test::exampleFrame());  // T2 598/16 = 37.375
  EXPECT_EQ(station.display.t2, "37,375°C");
}

// The file is written first, and a failure there ends the save before the options, timers, tray
// flag or autostart entry are touched. Otherwise the program would run with settings that are lost
// at the next start.
TEST(SettingsFormSave, UnwritableFileIsToldAndChangesNothing) {
  FormRig rig;
  // The parent directory does not exist, so the write fails whatever rights the test runs with.
  // The save must not create the directory either, which the last check confirms.
  const fs::path ini = rig.dir / "missing-dir" / kConfigFileName;
  SettingsForm form = rig.form(ini);
  // A copy taken before the click, since the callback would overwrite the rig's own options.
  const Options before = rig.options;
  EXPECT_FALSE(form.Button1Click(everythingChanged()));
  EXPECT_EQ(rig.dialogs.messages, std::vector<std::string>{"Unable to write to " + ini.string()});
  EXPECT_EQ(rig.options.RoundTemperatures, before.RoundTemperatures);
  EXPECT_EQ(rig.options.SaveIntervalMinutes, before.SaveIntervalMinutes);
  EXPECT_EQ(rig.options.AlarmSoundName, before.AlarmSoundName);
  EXPECT_FALSE(rig.minimizeToTray);
  EXPECT_TRUE(rig.timers.saveFileIntervals.empty());
  EXPECT_TRUE(rig.timers.alarmSoundIntervals.empty());
  EXPECT_EQ(rig.autostart.sets, 0);
  EXPECT_FALSE(fs::exists(ini));
}

// Pins the order of a save: file, options with the tray flag and save timer, then the autostart
// entry, and last the sound name with its repeat interval. A failure at the entry keeps what came
// before it and skips what follows, and the click returns false.
TEST(SettingsFormSave, AutostartThatCannotBeSetIsToldAfterTheOptionsTookEffect) {
  FormRig rig;
  rig.autostart.failure = "Permission denied";
  const std::string soundBefore = rig.options.AlarmSoundName;
  EXPECT_FALSE(rig.form().Button1Click(everythingChanged()));
  EXPECT_EQ(rig.dialogs.messages, std::vector<std::string>{"Permission denied"});
  // Written and applied before the entry...
  EXPECT_EQ(loadSettings(rig.ini()).Alarm.TimeSound, 15);
  EXPECT_FALSE(rig.options.RoundTemperatures);
  EXPECT_TRUE(rig.minimizeToTray);
  EXPECT_EQ(rig.timers.saveFileIntervals, std::vector<int>{60000});
  // ...but the sound and its repeat wait for a "Да" that goes through.
  EXPECT_EQ(rig.options.AlarmSoundName, soundBefore);
  // The file already holds 15 seconds at this point, while the running timer keeps its earlier
  // interval.
  EXPECT_TRUE(rig.timers.alarmSoundIntervals.empty());
}

// Removing an entry that does not exist counts as success, so an unchecked box can be saved
// repeatedly without an error message.
TEST(SettingsFormSave, AutostartUncheckedRemovesTheEntryAndTellsNothingWhenThereIsNone) {
  FormRig rig;
  SettingsFormControls c = everythingChanged();
  c.ChBoxAutorun = false;
  rig.autostart.data = kCommand;
  ASSERT_TRUE(rig.form().Button1Click(c));
  EXPECT_EQ(rig.autostart.data, std::nullopt);
  ASSERT_TRUE(rig.form().Button1Click(c));  // nothing left to remove
  // Both saves call remove; the form does not check first whether an entry exists.
  EXPECT_EQ(rig.autostart.removes, 2);
  EXPECT_EQ(rig.autostart.sets, 0);
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

// The name is neither trimmed nor checked against the disk: an empty text, a name without an
// extension and a missing file with blanks around it all reach the options unchanged.
TEST(SettingsFormSave, SoundNameIsTakenAsTyped) {
  FormRig rig;
  SettingsFormControls c = rig.form().FormCreate();
  for (const char* typed : {"", "SystemExclamation", "  нет такого файла.wav  "}) {
    c.EditFileAlarmSound = typed;
    ASSERT_TRUE(rig.form().Button1Click(c));
    EXPECT_EQ(rig.options.AlarmSoundName, typed);
  }
  // The leading line break keeps the search from matching TimeSound, which the save does write.
  EXPECT_EQ(readBytes(rig.ini()).find("\nSound="), std::string::npos);  // written at closing
}

// ---------- test play ----------

class RecordingTestTimer final : public AlarmSoundTestPlay::Timer {
 public:
  // A reference to the list shared with the sound, so that calls to both are recorded in their
  // true order. The list has to outlive this object.
  std::vector<std::string>& events;
  explicit RecordingTestTimer(std::vector<std::string>& e) : events(e) {}
  void start(int ms) override { events.push_back("start " + std::to_string(ms)); }
  void stop() override { events.push_back("stop"); }
  void setInterval(int ms) override { events.push_back("interval " + std::to_string(ms)); }
};

class EventSound final : public SoundPlayer {
 public:
  std::vector<std::string>& events;
  explicit EventSound(std::vector<std::string>& e) : events(e) {}
  void play(std::string_view name) override { events.push_back("play " + std::string(name)); }
  // Worded differently from the timer's "stop", so the list shows which of the two was stopped.
  void stop() override { events.push_back("sound stopped"); }
};

// The test play with its timer and sound writing into one list of events, in order.
class AlarmSoundTestPlayTest : public ::testing::Test {
 protected:
  // Declared first because members are constructed in order: the timer and sound bind to this
  // list, and the test play then takes both of them.
  std::vector<std::string> events;
  RecordingTestTimer timer{events};
  EventSound sound{events};
  AlarmSoundTestPlay play{sound, timer};
};

// The wait is set again after each play from the seconds passed in at that moment. A change from 3
// to 10 seconds therefore lets the running 3-second wait finish and applies to the next one.
// Releasing the button stops the timer only; the sound gets no stop call.
TEST_F(AlarmSoundTestPlayTest, PlaysAtOnceThenRepeatsAtTheSecondsAsTheyStandAfterEachPlay) {
  play.SpBtnPlayAlarmClick(true, "a.wav", 3);
  play.Timer1Timer("b.wav", 10);  // seconds and name changed while the 3-second wait ran
  play.Timer1Timer("b.wav", 10);
  play.SpBtnPlayAlarmClick(false, "b.wav", 10);
  EXPECT_EQ(events, (std::vector<std::string>{"start 3000", "play a.wav", "interval 3000", "play b.wav",
                                              "interval 10000", "play b.wav", "interval 10000", "stop"}));
}

// Seconds are limited to 1 to 99 before they become milliseconds, both at the click and after a
// tick: 0 gives 1000 and 500 gives 99000. An interval of zero would replay the sound without
// pause.
TEST_F(AlarmSoundTestPlayTest, SecondsOutsideTheFieldNeverGiveATimerWithoutPause) {
  play.SpBtnPlayAlarmClick(true, "x", 0);
  play.Timer1Timer("x", 500);
  EXPECT_EQ(events,
            (std::vector<std::string>{"start 1000", "play x", "interval 1000", "play x", "interval 99000"}));
}

}  // namespace
}  // namespace inc
