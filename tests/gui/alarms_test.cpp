// The alarms in the window: a reading outside its band blinks its panel once TimerAlarm fires,
// "Сброс тревоги" and the panel clicks stop it, the band edits filter keys, move on with Enter
// and check what is left in them, and the alarm sound falls back to the built-in one.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "main_window_rig.h"
#include "platform/alarm_sound.h"

namespace inc::gui {
namespace {

using platform::AlarmSoundPlayer;
using test::WindowRig;

const QColor kRed(255, 0, 0);

QColor panelColor(const WindowRig& rig, const char* name) {
  return rig.find<QWidget>(name)->palette().color(QPalette::Window);
}

QColor normalColor(const WindowRig& rig) {
  return QApplication::palette(rig.find<QWidget>("Panel1")).color(QPalette::Button);
}

// TimerAlarm at a fast pace, so that a test sees its ticks without waiting 700 ms each.
QTimer* fastAlarmTimer(const WindowRig& rig) {
  auto* timer = rig.find<QTimer>("TimerAlarm");
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 700);
  timer->setInterval(5);
  return timer;
}

// T1 37,5 with the upper T1 bound at 37,0: on the band's far side.
void latchT1(WindowRig& rig) {
  rig.find<QLineEdit>("EditT1H")->setText(QStringLiteral("37,0"));
  rig.receive(test::exampleFrame());
  ASSERT_EQ(rig.window->station().latches().T1AlarmLatch, 1);
}

TEST(AlarmWindow, ReadingOutsideTheBandBlinksUntilSbrosTrevogi) {
  WindowRig rig;
  rig.start();
  EXPECT_EQ(panelColor(rig, "Panel1"), normalColor(rig));
  latchT1(rig);
  fastAlarmTimer(rig);

  // Red and normal in turn; the balloon tells which value.
  ASSERT_TRUE(test::waitFor([&] { return panelColor(rig, "Panel1") == kRed; }));
  ASSERT_TRUE(test::waitFor([&] { return panelColor(rig, "Panel1") == normalColor(rig); }));
  ASSERT_TRUE(test::waitFor([&] { return panelColor(rig, "Panel1") == kRed; }));
  EXPECT_EQ(panelColor(rig, "Panel2"), normalColor(rig));
  auto* notice = rig.find<NoticeBar>("Notice");
  EXPECT_EQ(notice->title(), QStringLiteral("Температура T1"));
  EXPECT_EQ(notice->text(), QStringLiteral("За пределами допустимых значений!"));

  QAction* reset = rig.menuItem(QStringLiteral("Правка"), QStringLiteral("Сброс тревоги"));
  ASSERT_TRUE(reset->isEnabled());
  reset->trigger();
  EXPECT_EQ(rig.window->station().latches().T1AlarmLatch, 0);
  ASSERT_TRUE(test::waitFor([&] { return panelColor(rig, "Panel1") == normalColor(rig); }));
  QTest::qWait(60);  // a dozen ticks more: it stays normal
  EXPECT_EQ(panelColor(rig, "Panel1"), normalColor(rig));
}

TEST(AlarmWindow, PanelDoubleClicksAndTheHumidityLabelResetTheirOwnLatch) {
  WindowRig rig;
  MainWindow& w = rig.start();
  w.show();
  rig.receive(test::frame(0, 0, 0, 251, 0));  // T1, T2 and HM under their bands
  const AlarmLatches& l = w.station().latches();
  ASSERT_EQ(std::tie(l.T1AlarmLatch, l.T2AlarmLatch, l.HmAlarmLatch), std::make_tuple(1, 1, 1));
  QTest::mouseDClick(rig.find<QWidget>("Panel2"), Qt::LeftButton);
  EXPECT_EQ(std::tie(l.T1AlarmLatch, l.T2AlarmLatch, l.HmAlarmLatch), std::make_tuple(1, 0, 1));
  QTest::mouseClick(rig.find<QLabel>("LbT3HM"), Qt::LeftButton);
  EXPECT_EQ(l.HmAlarmLatch, 0);
  QTest::mouseDClick(rig.find<QWidget>("Panel1"), Qt::LeftButton);
  EXPECT_EQ(l.T1AlarmLatch, 0);
}

TEST(AlarmWindow, SoundTimerFollowsTimeSoundAndZeroStopsIt) {
  struct Case {
    const char* ini;
    bool active;
    int interval;
  } cases[] = {
      {"", true, 3000}, {"[Alarm]\r\nTimeSound=5\r\n", true, 5000}, {"[Alarm]\r\nTimeSound=0\r\n", false, 0}};
  for (const auto& c : cases) {
    WindowRig rig;
    rig.writeIni(c.ini);
    rig.start();
    auto* timer = rig.find<QTimer>("TimerAlarmSound");
    EXPECT_EQ(timer->isActive(), c.active) << c.ini;
    if (c.active) {
      EXPECT_EQ(timer->interval(), c.interval) << c.ini;
    }
    EXPECT_TRUE(rig.find<QTimer>("TimerAlarm")->isActive()) << "panels blink whatever TimeSound is";
  }
}

TEST(AlarmWindow, LatchedAlarmPlaysTheBuiltInSoundForTheDefaultName) {
  WindowRig rig;
  MainWindow& w = rig.start();
  EXPECT_EQ(w.station().options().AlarmSoundName, "Windows XP - ошибка.wav");
  latchT1(rig);
  rig.find<QTimer>("TimerAlarmSound")->setInterval(5);
  ASSERT_TRUE(test::waitFor([&] { return !w.soundPlayer().currentSource().isEmpty(); }));
  EXPECT_EQ(w.soundPlayer().currentSource(), AlarmSoundPlayer::builtInSound());
}

// ---------- the band edits ----------

struct FocusedWindow {
  WindowRig rig;
  MainWindow* w;
  FocusedWindow() : w(&rig.start()) {
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
  }
  QLineEdit* edit(const char* name) const { return rig.find<QLineEdit>(name); }
  // Focus on the edit, its text selected, then `keys` typed.
  void typeInto(const char* name, const QString& keys) const {
    QLineEdit* e = edit(name);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClicks(e, keys);
  }
};

TEST(AlarmWindow, TemperatureEditTakesTheCommaAndOneDecimal) {
  FocusedWindow f;
  f.typeInto("EditT1H", QStringLiteral("38.5a7"));
  EXPECT_EQ(f.edit("EditT1H")->text(), QStringLiteral("38,5"));
  EXPECT_EQ(f.w->station().bands().T1High, 385);
  QTest::keyClick(f.edit("EditT1H"), Qt::Key_Backspace);
  EXPECT_EQ(f.edit("EditT1H")->text(), QStringLiteral("38,"));
}

TEST(AlarmWindow, EnterMovesOnAndLeavingRunsTheChecks) {
  FocusedWindow f;
  f.typeInto("EditT1L", QString());
  QTest::keyClick(f.edit("EditT1L"), Qt::Key_Backspace);  // emptied
  QTest::keyClick(f.edit("EditT1L"), Qt::Key_Return);
  EXPECT_TRUE(f.edit("EditT2H")->hasFocus());
  EXPECT_EQ(f.edit("EditT1L")->text(), QStringLiteral("0,0"));
  EXPECT_EQ(f.w->station().bands().T1Low, 0);

  f.typeInto("EditT3H", QStringLiteral("1.00"));  // the point is dropped
  EXPECT_EQ(f.edit("EditT3H")->text(), QStringLiteral("100"));
  QTest::keyClick(f.edit("EditT3H"), Qt::Key_Enter);
  EXPECT_TRUE(f.edit("EditT3L")->hasFocus());
  ASSERT_EQ(f.rig.dialogs.messages.size(), 1u);
  EXPECT_EQ(f.rig.dialogs.messages[0], "Не в диапазоне (0..99)  \"100\"");
  EXPECT_EQ(f.edit("EditT3H")->text(), QStringLiteral("50"));
  EXPECT_EQ(f.w->station().bands().HmHigh, 50);

  QTest::keyClick(f.edit("EditT3L"), Qt::Key_Return);  // after the last: the first
  EXPECT_TRUE(f.edit("EditT1H")->hasFocus());

  f.typeInto("EditT1H", QStringLiteral("501"));
  QTest::keyClick(f.edit("EditT1H"), Qt::Key_Return);
  ASSERT_EQ(f.rig.dialogs.messages.size(), 2u);
  EXPECT_EQ(f.rig.dialogs.messages[1], "Не в диапазоне (0..50.0)  \"501,0\"");
  EXPECT_EQ(f.edit("EditT1H")->text(), QStringLiteral("0,0"));
  EXPECT_EQ(f.w->station().bands().T1High, 0);
}

// ---------- the sound player ----------

TEST(AlarmSoundPlayer, NamesThatFindNoFileGetTheBuiltInSound) {
  QTemporaryDir data, exe;
  auto touch = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  };
  touch(data.filePath(QStringLiteral("тревога.wav")));
  touch(exe.filePath(QStringLiteral("beep.wav")));
  touch(exe.filePath(QStringLiteral("тревога.wav")));
  AlarmSoundPlayer player({data.path(), exe.path()});
  const QUrl builtIn = AlarmSoundPlayer::builtInSound();
  struct Case {
    QString name;
    QUrl source;
  } cases[] = {
      {QStringLiteral("Windows XP - ошибка.wav"), builtIn},
      {QStringLiteral("SystemExclamation"), builtIn},
      {QString(), builtIn},
      {QStringLiteral("тревога.wav"), QUrl::fromLocalFile(data.filePath(QStringLiteral("тревога.wav")))},
      {QStringLiteral("beep.wav"), QUrl::fromLocalFile(exe.filePath(QStringLiteral("beep.wav")))},
      {exe.filePath(QStringLiteral("beep.wav")),
       QUrl::fromLocalFile(exe.filePath(QStringLiteral("beep.wav")))},
      {exe.filePath(QStringLiteral("нет.wav")), builtIn},
      {QStringLiteral("C:\\WINDOWS\\Media\\chord.wav"), builtIn},
  };
  for (const auto& c : cases) EXPECT_EQ(player.sourceFor(c.name), c.source) << c.name.toStdString();

  player.play(std::string_view("Windows XP - ошибка.wav"));
  EXPECT_EQ(player.currentSource(), builtIn);
  // The loader's thread is let finish: a player taken apart while it loads leaves Qt's request
  // behind, which the leak checker reports.
  EXPECT_TRUE(test::waitFor([&] { return player.settled(); }));
}

TEST(AlarmSoundPlayer, FileThatCannotBePlayedFallsBackAndTheBuiltInSoundIsThere) {
  QFile builtIn(QStringLiteral(":/sounds/alarm.wav"));
  AlarmSoundPlayer player({});
  ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
  EXPECT_TRUE(builtIn.read(4) == "RIFF");

  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("broken.wav"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("this is no sound");
  f.close();
  // The file is what the player tries; how soon it gives up on it is up to the decoder's thread
  // (at once on a fast machine), so only the outcome is checked after the play.
  EXPECT_EQ(player.sourceFor(broken), QUrl::fromLocalFile(broken));
  player.play(broken);
  EXPECT_TRUE(test::waitFor(
      [&] { return player.currentSource() == AlarmSoundPlayer::builtInSound() && player.settled(); }));
}

}  // namespace
}  // namespace inc::gui
