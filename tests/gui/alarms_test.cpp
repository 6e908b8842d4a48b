// The alarms in the window: a reading outside its band blinks its panel once TimerAlarm fires,
// "Сброс тревоги" and the panel clicks stop it, the band edits filter keys, move on with Enter
// and check what is left in them, and the alarm sound falls back to the built-in one.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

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
    w->activateWindow();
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
  // A file that only starts like a sound is read and refused at once: the built-in one plays.
  player.play(QStringLiteral("тревога.wav"));
  EXPECT_EQ(player.currentSource(), builtIn);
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
  // The file is what the player tries, and it gives up on it within play().
  EXPECT_EQ(player.sourceFor(broken), QUrl::fromLocalFile(broken));
  player.play(broken);
  EXPECT_EQ(player.currentSource(), AlarmSoundPlayer::builtInSound());

  // A real sound file plays itself.
  const QString good = dir.filePath(QStringLiteral("good.wav"));
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write(builtIn.readAll().prepend("RIFF"));
  g.close();
  player.play(good);
  EXPECT_EQ(player.currentSource(), QUrl::fromLocalFile(good));
}

// A pipe nobody writes to, or a kernel file whose read waits for ever (/proc/kmsg), chosen as
// the sound: refused at once, the built-in sound plays, nothing waits.
TEST(AlarmSoundPlayer, APipeOrAKernelFileIsRefusedWithoutWaiting) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("alarm.wav"));
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  AlarmSoundPlayer player({});
  for (const QString& name : {fifo, QStringLiteral("/proc/kmsg"), QStringLiteral("/proc/self/status")}) {
    player.play(name);  // a blocking read would hang the test here
    EXPECT_EQ(player.currentSource(), AlarmSoundPlayer::builtInSound()) << name.toStdString();
  }
}

// ---------- reading WAV files ----------

// A WAV file: a "fmt " chunk (format tag, channels, rate, bits), any chunks given, a "data" chunk.
QByteArray wav(quint16 tag, quint16 channels, quint32 rate, quint16 bits, const QByteArray& samples,
               const QByteArray& before = {}, qsizetype fmtLength = 16) {
  auto le16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
  auto le32 = [&](QByteArray& b, quint32 v) { le16(b, quint16(v & 0xffff)), le16(b, quint16(v >> 16)); };
  QByteArray fmt;
  le16(fmt, fmtLength > 16 ? 0xFFFE : tag);
  le16(fmt, channels);
  le32(fmt, rate);
  le32(fmt, rate * channels * bits / 8);
  le16(fmt, quint16(channels * bits / 8));
  le16(fmt, bits);
  if (fmtLength > 16) {  // WAVE_FORMAT_EXTENSIBLE: size, valid bits, channel mask, sub-format
    le16(fmt, 22), le16(fmt, bits), le32(fmt, 0), le16(fmt, tag);
    fmt.append(QByteArray(14, '\0'));
  }
  QByteArray body("WAVE");
  body += "fmt ";
  le32(body, quint32(fmt.size()));
  body += fmt;
  body += before;
  body += "data";
  le32(body, quint32(samples.size()));
  body += samples;
  QByteArray file("RIFF");
  le32(file, quint32(body.size()));
  return file + body;
}

TEST(WavFile, SamplesAndTheirLayoutAreReadOrTheFileIsRefused) {
  const QByteArray four("\x01\x02\x03\x04", 4);
  const QByteArray listChunk = QByteArray("LIST\x03\0\0\0abc\0", 12);  // odd length, padded
  struct Case {
    const char* name;
    QByteArray file;
    std::optional<QAudioFormat::SampleFormat> format;
    int channels = 0, rate = 0;
  };
  // clang-format off
  const Case cases[] = {
      {"pcm16_mono", wav(1, 1, 22050, 16, four), QAudioFormat::Int16, 1, 22050},
      {"pcm8_stereo", wav(1, 2, 8000, 8, four), QAudioFormat::UInt8, 2, 8000},
      {"float32", wav(3, 1, 44100, 32, four), QAudioFormat::Float, 1, 44100},
      {"extensible_pcm16", wav(1, 2, 48000, 16, four, {}, 40), QAudioFormat::Int16, 2, 48000},
      {"chunk_before_data", wav(1, 1, 22050, 16, four, listChunk), QAudioFormat::Int16, 1, 22050},
      {"pcm24_unsupported", wav(1, 1, 22050, 24, four), std::nullopt},
      {"compressed", wav(2, 1, 22050, 4, four), std::nullopt},
      {"no_channels", wav(1, 0, 22050, 16, four), std::nullopt},
      {"data_cut_off", wav(1, 1, 22050, 16, four).chopped(2), std::nullopt},
      {"no_samples", wav(1, 1, 22050, 16, {}), std::nullopt},
      {"text", QByteArray("this is no sound"), std::nullopt},
      {"riff_only", QByteArray("RIFF"), std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sound = platform::decodeWav(c.file);
    ASSERT_EQ(sound.has_value(), c.format.has_value());
    if (!sound) continue;
    EXPECT_EQ(sound->format.sampleFormat(), *c.format);
    EXPECT_EQ(sound->format.channelCount(), c.channels);
    EXPECT_EQ(sound->format.sampleRate(), c.rate);
    EXPECT_EQ(sound->samples, four);
  }
}

}  // namespace
}  // namespace inc::gui
