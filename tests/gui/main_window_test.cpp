// The main window as the operator meets it: what a first start shows, what stored settings
// change, the menu, a reading arriving through a pseudo-terminal, and closing with and without
// the question about unsaved readings.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <fstream>

#include <unistd.h>

#include "core/text/cp1251.h"
#include "main_window_rig.h"

namespace inc::gui {
namespace {

using test::WindowRig;
using Answer = Dialogs::Answer;

// The six band edits, high before low in each pair, in the order the expected lists below use. The
// T3 pair shows the humidity limits: its "90" and "30" are the station's HmHigh and HmLow.
QStringList bandTexts(const WindowRig& rig) {
  QStringList t;
  for (const char* n : {"EditT1H", "EditT1L", "EditT2H", "EditT2L", "EditT3H", "EditT3L"})
    t << rig.find<QLineEdit>(n)->text();
  return t;
}

// Binary mode keeps the CR LF pairs that the checks search for. A file that cannot be opened gives
// an empty string, so a check that some text is absent means something only beside one that finds
// text.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test::Pty;

// Changes the name alone in a copy of the current settings, so the speed and the rest stay as
// configured. It opens nothing: the tests click SpBtnOpenCom afterwards.
void usePort(MainWindow& w, const QString& port) {
  ComPortSettings s = w.serialPort().settings();
  s.port = port.toStdString();
  w.serialPort().setSettings(s);
}

// ---------- start-up ----------

TEST(MainWindowStart, FirstStartInAnEmptyDirectoryShowsTheDefaults) {
  // No writeIni() before start(), so every value below is a built-in default.
  WindowRig rig;
  MainWindow& w = rig.start();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Инкубатор"));
  EXPECT_EQ(w.minimumSize(), QSize(557, 400));
  EXPECT_EQ(w.pos(), QPoint(100, 100));
  EXPECT_EQ(w.size(), QSize(584, 703));
  EXPECT_FALSE(w.isMaximized());
  EXPECT_EQ(bandTexts(rig), (QStringList{"39,0", "35,0", "39,0", "35,0", "90", "30"}));
  // The bands hold temperatures in tenths of a degree and humidity in whole percent: the text
  // "39,0" is 390, while "90" is 90.
  const AlarmBands& b = w.station().bands();
  EXPECT_EQ(std::tie(b.T1High, b.T1Low, b.T2High, b.T2Low, b.HmHigh, b.HmLow),
            std::make_tuple(390, 350, 390, 350, 90, 30));

  auto* save = rig.find<QTimer>("TimerSaveFile");
  EXPECT_TRUE(save->isActive());
  // Milliseconds: 600000 is ten minutes between periodic saves.
  EXPECT_EQ(save->interval(), 600000);
  EXPECT_TRUE(rig.find<QTimer>("TimerSignalOFFData")->isActive());
  EXPECT_FALSE(w.serialPort().isOpen());
  EXPECT_EQ(rig.find<QPushButton>("SpBtnOpenCom")->text(), QStringLiteral("Старт"));
  EXPECT_FALSE(rig.find<ConnectionLamp>("ComLed1")->isLit());
  const Options& o = w.station().options();
  EXPECT_TRUE(o.RoundTemperatures && o.T1AlarmEnabled && o.T2AlarmEnabled && o.HmAlarmEnabled);
  EXPECT_FALSE(o.FloatingWindowEnabled);

  EXPECT_FALSE(rig.find<QCheckBox>("ChBoxGrafNagrev")->isChecked());
  // The curve's edits follow the checkbox: unchecked, the offset edit is greyed but still shows
  // its value. The next test has the box checked and finds the height edit enabled.
  EXPECT_FALSE(rig.find<QLineEdit>("EdOfsetNagreCurve")->isEnabled());
  EXPECT_EQ(rig.find<QLineEdit>("EdOfsetNagreCurve")->text(), QStringLiteral("38,0"));
  EXPECT_EQ(rig.find<QLineEdit>("EdHeightNagreCurve")->text(), QStringLiteral("0,5"));
  EXPECT_EQ(rig.find<QLineEdit>("EdHeightNagreCurve")->toolTip(), QStringLiteral("Высота графика"));
  EXPECT_EQ(rig.find<QScrollBar>("ScrollBarXScale")->value(), 100);
  const ChartModel& chart = w.station().graph().chart();
  // The right edge lies 50 beyond the X scale: 100 + 50 here, and 5000 + 50 in the test with
  // stored settings.
  EXPECT_EQ(chart.MaxXValue(), 150);
  EXPECT_EQ(chart.MinYValue(), 30);
  EXPECT_EQ(chart.MaxYValue(), 50);
  EXPECT_EQ(chart.scale(), 101);
  EXPECT_EQ(rig.find<QLabel>("LbCurrentStr")->text(), QString(55, QLatin1Char(' ')));
  // Where the settings live is told on the status bar.
  EXPECT_TRUE(rig.find<QLabel>("StatusBar1")->toolTip().contains(rig.dir.path()));
  EXPECT_FALSE(std::filesystem::exists(rig.ini()));  // nothing is written at start-up
}

TEST(MainWindowStart, StoredSettingsShowAtStart) {
  WindowRig rig;
  // Some values are out of range on purpose (Width, XScale), and several keys are left out, so
  // both the limiting and the falling back to defaults are seen in one start.
  rig.writeIni(
      "[Form]\r\nTop=30\r\nLeft=40\r\nWidth=300\r\nHeight=500\r\nChBoxGrafNagrev=1\r\n"
      "[Alarm]\r\nT1_HI=1000\r\nT1_LOW=5\r\nT3_HI=99\r\n"
      "[ScrollBar]\r\nXScale=9999\r\nPosY=60\r\nOfsetNagreCurve=36.5\r\n"
      "[Color]\r\nT1=255\r\nFon=0\r\n"
      "[Font]\r\nName=DejaVu Sans Mono\r\nSize=11\r\n"
      "[LogFile]\r\nTime=0\r\n"
      "[Eeprom]\r\nporog=600\r\nLread=" +
      utf8ToCp1251("вчера") + "\r\n");  // Windows-1251 on disk
  MainWindow& w = rig.start();
  EXPECT_EQ(w.pos(), QPoint(40, 30));
  EXPECT_EQ(w.size(), QSize(557, 500));  // narrower than the smallest width
  // Tenths are padded to two digits before the comma: 1000 gives "100,0" and 5 gives "00,5". T2
  // and the low humidity limit are not in the file and keep their defaults.
  EXPECT_EQ(bandTexts(rig), (QStringList{"100,0", "00,5", "39,0", "35,0", "99", "30"}));
  EXPECT_EQ(w.station().bands().T1High, 1000);
  EXPECT_EQ(w.station().bands().T1Low, 5);
  EXPECT_TRUE(rig.find<QCheckBox>("ChBoxGrafNagrev")->isChecked());
  EXPECT_TRUE(rig.find<QLineEdit>("EdHeightNagreCurve")->isEnabled());
  EXPECT_EQ(rig.find<QLineEdit>("EdOfsetNagreCurve")->text(), QStringLiteral("36.5"));  // unchanged
  // The stored 9999 stops at 5000, and the page step and the chart's right edge below are derived
  // from that limited value, not from the one in the file.
  EXPECT_EQ(rig.find<QScrollBar>("ScrollBarXScale")->value(), 5000);
  EXPECT_EQ(rig.find<QScrollBar>("ScrollBarPosY")->value(), 60);
  EXPECT_EQ(rig.find<QScrollBar>("ScrollBarAllGraf")->pageStep(), 5000);  // XScale's change ran
  EXPECT_EQ(w.station().graph().chart().MaxXValue(), 5050);
  EXPECT_EQ(w.station().graph().chart().MinYValue(), 50);
  // 255 means pure red, so red sits in the lowest byte of a stored colour. QRgb has blue there;
  // passing the number straight to QColor would swap the two.
  EXPECT_EQ(rig.find<QLabel>("LbColorT1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(rig.find<QFrame>("Panel4")->palette().color(QPalette::Window), QColor(0, 0, 0));
  const QFont memoFont = rig.find<LogView>("Memo1")->font();
  EXPECT_EQ(memoFont.family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(memoFont.pointSize(), 11);
  // Time=0 turns the periodic save off, where a start without the key has this timer running.
  EXPECT_FALSE(rig.find<QTimer>("TimerSaveFile")->isActive());
  EXPECT_EQ(w.station().params().words[3], 600);
  // The literal is UTF-8 and the file held Windows-1251, so equality shows that the text was
  // converted on reading.
  EXPECT_EQ(w.station().params().Lread, "вчера");
}

// A place saved on a monitor that is gone comes back onto the screen there is.
TEST(MainWindowStart, PlaceOffEveryScreenMovesOntoTheScreen) {
  WindowRig rig;
  rig.writeIni("[Form]\r\nTop=-5000\r\nLeft=9000\r\nWidth=600\r\nHeight=500\r\n");
  MainWindow& w = rig.start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The whole window must fit, not just its corner, and within the available area, which leaves
  // out panels and docks. The size is kept: only the position is corrected.
  EXPECT_TRUE(screen.contains(QRect(w.pos(), w.size()))) << w.pos().x() << "," << w.pos().y();
  EXPECT_EQ(w.size(), QSize(600, 500));
}

TEST(MainWindowStart, OpenStartWithAMissingPortTellsAndStaysClosed) {
  WindowRig rig;
  // OpenStart=1 makes the window try the port during start-up, so the failure must already be on
  // the notice bar when start() returns.
  rig.writeIni("[ComPort1]\r\nPort=/dev/incubator-no-such-port\r\nOpenStart=1\r\n");
  MainWindow& w = rig.start();
  EXPECT_FALSE(w.serialPort().isOpen());
  EXPECT_EQ(rig.find<QPushButton>("SpBtnOpenCom")->text(), QStringLiteral("Старт"));
  auto* notice = rig.find<NoticeBar>("Notice");
  // isHidden() looks at the bar's own state. isVisible() would also be false while the window
  // around it has not been shown.
  EXPECT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->title(), QStringLiteral("Внимание!"));
  EXPECT_EQ(notice->text(), QStringLiteral("Не могу открыть порт: /dev/incubator-no-such-port"));
}

// ---------- the menu ----------

TEST(MainWindowMenu, TitlesAndItemsInOrder) {
  WindowRig rig;
  MainWindow& w = rig.start();
  QStringList menus;
  for (QAction* m : w.menuBar()->actions()) {
    QStringList items;
    // Separators carry no text, so they are written as "-" to make their places part of the
    // comparison.
    for (QAction* a : m->menu()->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    menus << m->text() + ": " + items.join(QStringLiteral(" | "));
  }
  EXPECT_EQ(menus, (QStringList{
                       "Файл: Открыть.. | Сохранить как.. | - | Выход",
                       "Правка: Сброс тревоги | - | Копировать в буфер обмена Т1 | "
                       "Копировать в буфер обмена Т2 | Копировать в буфер обмена Т3 | "
                       "Копировать в буфер обмена HM | - | Очистить",
                       "Анализ: Перевороты лотков | Влажность | Разность T1 T2 | Нагрев воды | "
                       "Звуковой сигнал | Охлаждение | Аварийное реле | - | Справка",
                       "Настройки: Ком порт | Настройки | Шрифт | - | Данные регулятора | - | "
                       "О программе",
                   }));
  // Cyrillic Т in the copy items, Latin T in "Разность T1 T2".
  EXPECT_TRUE(rig.menuItem("Правка", "Копировать в буфер обмена Т1")->text().contains(QChar(0x0422)));
  EXPECT_FALSE(rig.menuItem("Анализ", "Разность T1 T2")->text().contains(QChar(0x0422)));
}

TEST(MainWindowMenu, CopyClearAndExitGoThroughTheStation) {
  WindowRig rig;
  MainWindow& w = rig.start();
  // The rig hands the frame over with no port opened; the test needs a reading in the log, not the
  // serial path.
  rig.receive(test::exampleFrame());
  rig.menuItem("Правка", "Копировать в буфер обмена Т1")->trigger();
  EXPECT_EQ(rig.dialogs.clipboard, "37,5\r\n");
  rig.menuItem("Правка", "Очистить")->trigger();
  EXPECT_EQ(rig.find<LogView>("Memo1")->toPlainText(), QString());
  // Shown first, since a window never shown would pass the isVisible() check below without being
  // closed.
  w.show();
  rig.menuItem("Файл", "Выход")->trigger();  // the log was cleared: nothing to ask
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(rig.dialogs.questions.empty());
}

// ---------- a reading through the serial port ----------

TEST(MainWindowReading, FramesThroughAPtyReachThePanelsTheLogAndTheChart) {
  WindowRig rig;
  MainWindow& w = rig.start();
  Pty pty;
  // The port name has to be set before the click, because the click opens whatever the settings
  // name at that moment.
  usePort(w, pty.path());
  rig.find<QPushButton>("SpBtnOpenCom")->click();
  ASSERT_TRUE(w.serialPort().isOpen());
  EXPECT_EQ(rig.find<QPushButton>("SpBtnOpenCom")->text(), QStringLiteral("Стоп"));
  EXPECT_TRUE(rig.find<ConnectionLamp>("ComLed1")->isLit());

  std::vector<std::uint8_t> bytes = test::exampleFrame();
  // T1 and T2 travel in sixteenths of a degree, T3 in tenths: 598 / 16 = 37.375 is shown as 37,4,
  // and 251 as 25,1. Humidity is plain percent.
  const auto second = test::frame(0x00, 603, 598, 251, 56);  // T1 37.6875, rounded 37.7
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Both frames go in one write, so the receiver has to find the boundary between them itself.
  pty.write(bytes);
  auto* memo = rig.find<LogView>("Memo1");
  // The bytes arrive through the event loop, so the test waits for both log lines. Checking sooner
  // could find the panels still on the first reading.
  ASSERT_TRUE(test::waitFor([&] { return memo->lines().size() == 2 && !memo->toPlainText().isEmpty(); }));

  EXPECT_EQ(rig.find<QLabel>("Panel1")->text(), QStringLiteral("37,7°C"));
  EXPECT_EQ(rig.find<QLabel>("Panel2")->text(), QStringLiteral("37,4°C"));
  EXPECT_EQ(rig.find<QLabel>("LbT3HM")->text(), QStringLiteral("25,1°C\n56%"));
  // The log starts with the older reading, while the panels above already show the second.
  EXPECT_TRUE(
      memo->toPlainText().startsWith(QStringLiteral("T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2______")));
  const ChartModel& chart = w.station().graph().chart();
  EXPECT_EQ(chart.curve(ChartPresenter::kCurveT1).size(), 2u);
  // The newest point sits one short of the right edge: 149 with MaxXValue at 150.
  EXPECT_EQ(chart.curve(ChartPresenter::kCurveT1).x.back(), 149);
  EXPECT_EQ(chart.curve(ChartPresenter::kCurveHm).y.back(), 56);
  EXPECT_EQ(rig.find<QLabel>("LabelEndPoint")->text().size(), 8);  // hh:mm:ss of the newest line
  // Two readings give a maximum of 1, one less than their number.
  EXPECT_EQ(rig.find<QScrollBar>("ScrollBarAllGraf")->maximum(), 1);

  // The same button closes an open port, and its caption and the lamp go back with it.
  rig.find<QPushButton>("SpBtnOpenCom")->click();
  EXPECT_FALSE(w.serialPort().isOpen());
  EXPECT_FALSE(rig.find<ConnectionLamp>("ComLed1")->isLit());
  EXPECT_EQ(rig.find<QPushButton>("SpBtnOpenCom")->text(), QStringLiteral("Старт"));
}

TEST(MainWindowReading, BandTypedIntoAnEditLatchesTheNextReadingAndIsStoredAtClosing) {
  WindowRig rig;
  MainWindow& w = rig.start();
  // setText() emits textChanged but neither textEdited nor editingFinished, so the band must
  // follow the text itself, without Enter or a change of focus.
  rig.find<QLineEdit>("EditT1H")->setText(QStringLiteral("37,5"));
  EXPECT_EQ(w.station().bands().T1High, 375);
  // The example frame shows T1 as 37,5, exactly the limit just typed: a reading does not have to
  // show above the band to latch the alarm.
  rig.receive(test::exampleFrame());
  EXPECT_EQ(w.station().latches().T1AlarmLatch, 1);
  // No refuses only the saving of the readings. The settings are still written, which the stored
  // 375 below shows.
  rig.dialogs.closeAnswer = Answer::No;
  EXPECT_TRUE(w.close());
  EXPECT_EQ(rig.stored().Alarm.T1_HI, 375);
}

// ---------- closing ----------

TEST(MainWindowClose, RightAfterStartAsksNothingAndWritesTheClosingKeys) {
  WindowRig rig;
  MainWindow& w = rig.start();
  w.show();
  EXPECT_TRUE(w.close());
  // Without a reading there is nothing unsaved, so the window closes without the question.
  EXPECT_TRUE(rig.dialogs.questions.empty());
  const Settings s = rig.stored();
  EXPECT_EQ(s.Form.Width, 584);
  EXPECT_EQ(s.Form.Height, 703);
  EXPECT_FALSE(s.Form.InitMax);
  EXPECT_EQ(s.ScrollBar.XScale, 100);
  // The curve's offset is stored as the edit's text, decimal comma included, not as a number.
  EXPECT_EQ(s.ScrollBar.OfsetNagreCurve, "38,0");
  EXPECT_EQ(s.Alarm.T3_LOW, 30);
  const std::string bytes = fileBytes(rig.ini());
  EXPECT_NE(bytes.find("[ComPort1]\r\nPort="), std::string::npos);  // the port's keys come first
  EXPECT_NE(bytes.find("BaudRate=4800"), std::string::npos);
  // Options of the settings dialog are not written at closing.
  EXPECT_EQ(bytes.find("OpenStart"), std::string::npos);
  // Closing with no reading still leaves today's (empty) daily file: the periodic save ran.
  EXPECT_TRUE(std::filesystem::exists(rig.todaysLogFile()));
}

TEST(MainWindowClose, UnsavedReadingsAskAndCancelKeepsEverythingRunning) {
  WindowRig rig;
  // Today's file exists, so the closing save appends and the readings stay on screen.
  std::filesystem::create_directories(rig.todaysLogFile().parent_path());
  // Opening and closing the stream leaves an empty file. The folder is made first because ofstream
  // does not create one.
  std::ofstream(rig.todaysLogFile()).close();
  MainWindow& w = rig.start();
  Pty pty;
  usePort(w, pty.path());
  rig.find<QPushButton>("SpBtnOpenCom")->click();
  ASSERT_TRUE(w.serialPort().isOpen());
  rig.receive(test::exampleFrame());
  w.show();

  rig.dialogs.closeAnswer = Answer::Cancel;
  // close() returns false when the window refuses the close event. All that follows checks that
  // the refusal stopped nothing: port, timer and window carry on.
  EXPECT_FALSE(w.close());
  ASSERT_EQ(rig.dialogs.questions.size(), 1u);
  // The rig records a question as its text, then its title, with " | " between.
  EXPECT_EQ(rig.dialogs.questions[0], "Сохранить статистику? | Завершение работы");
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.serialPort().isOpen());
  EXPECT_TRUE(rig.find<QTimer>("TimerSignalOFFData")->isActive());
  EXPECT_FALSE(std::filesystem::exists(rig.ini()));  // nothing written
  // The reading reached today's file before the question.
  EXPECT_NE(fileBytes(rig.todaysLogFile()).find("T1=37,5"), std::string::npos);

  // Yes: Save As with today's name proposed, then closing goes ahead.
  rig.dialogs.closeAnswer = Answer::Yes;
  // The name is given without a suffix, so that adding ".txt" is tested too.
  rig.dialogs.saveFile = rig.dir.filePath(QStringLiteral("saved"));
  EXPECT_TRUE(w.close());
  // One proposal after two attempts to close: the Cancel before never got as far as the save
  // dialog.
  ASSERT_EQ(rig.dialogs.proposedSaveNames.size(), 1u);
  EXPECT_EQ(rig.dialogs.proposedSaveNames[0],
            QString::fromStdString(rig.todaysLogFile().filename().string()));
  // The saved copy begins with the reading itself, whereas the daily file puts a line break before
  // each line.
  EXPECT_EQ(fileBytes(rig.dataDir() / "saved.txt").substr(0, 8), "T1=37,5 ");  // suffix added
  EXPECT_FALSE(w.serialPort().isOpen());
  EXPECT_TRUE(std::filesystem::exists(rig.ini()));
}

TEST(MainWindowClose, YesThenCancelledSaveDialogStillCloses) {
  WindowRig rig;
  rig.writeIni("[LogFile]\r\nTime=0\r\n");  // no periodic save: the log is not emptied by it
  MainWindow& w = rig.start();
  rig.receive(test::exampleFrame());
  rig.dialogs.closeAnswer = Answer::Yes;  // and the save dialog answers Cancel
  // Cancel in the save dialog gives up only the copy. Cancel in the question before it would have
  // kept the window open.
  EXPECT_TRUE(w.close());
  EXPECT_EQ(rig.dialogs.questions.size(), 1u);
  EXPECT_EQ(rig.dialogs.proposedSaveNames.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(rig.ini()));
}

TEST(MainWindowClose, MaximisedKeepsTheLastNormalSizeAndStartsMaximisedNextTime) {
  WindowRig rig;
  rig.writeIni("[Form]\r\nWidth=800\r\nHeight=600\r\n");
  {
    // The inner scope ends this reference before start() is called again for the next window.
    MainWindow& w = rig.start();
    w.showMaximized();
    // The window system may apply the maximised state later, so closing at once could store
    // InitMax as false.
    ASSERT_TRUE(test::waitFor([&] { return w.isMaximized(); }));
    EXPECT_TRUE(w.close());
  }
  Settings s = rig.stored();
  EXPECT_TRUE(s.Form.InitMax);
  // The stored size is the last normal one, not the maximised one; otherwise the next showNormal()
  // would have nothing smaller to return to.
  EXPECT_EQ(s.Form.Width, 800);
  EXPECT_EQ(s.Form.Height, 600);

  MainWindow& next = rig.start();
  EXPECT_TRUE(next.isMaximized());
  next.showNormal();
  EXPECT_EQ(next.size(), QSize(800, 600));
}

TEST(MainWindowClose, ConfigurationThatCannotBeWrittenIsToldAndTheProgramEnds) {
  WindowRig rig;
  // A plain file in place of the data directory: nothing can be created beneath it, even by root,
  // which a read-only directory would not ensure.
  const auto notADirectory = rig.dataDir() / "a-file";
  std::ofstream(notADirectory) << "x";
  MainWindow& w = rig.startIn(notADirectory);
  w.show();
  // A failed write must not hold the window open: the operator is told once and the close is still
  // accepted.
  EXPECT_TRUE(w.close());
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  // rfind(text, 0) looks only at position 0, so this is a "starts with" check; the rest of the
  // message is left open.
  EXPECT_EQ(rig.dialogs.messages[0].rfind("Unable to write to ", 0), 0u);
  EXPECT_FALSE(w.isVisible());
}

TEST(MainWindowClose, DemoPortIsNotStoredInPlaceOfTheConfiguredOne) {
  WindowRig rig;
  rig.writeIni("[ComPort1]\r\nPort=/dev/ttyS3\r\n");
  MainWindow& w = rig.start();
  Pty pty;
  // Opens the port at once, without a click on the button.
  w.useDemoPort(pty.path());
  EXPECT_TRUE(w.serialPort().isOpen());
  EXPECT_EQ(w.serialPort().portName(), pty.pair.portPath);
  EXPECT_TRUE(w.close());
  // Closing writes the port's keys, so the demo name in use must be kept apart from the configured
  // one, or the next start would look for a pseudo-terminal that is gone.
  EXPECT_EQ(rig.stored().ComPort1.port.port, "/dev/ttyS3");
}

}  // namespace
}  // namespace inc::gui
