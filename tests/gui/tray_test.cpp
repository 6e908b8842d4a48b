// The tray icon and the main window's visibility: without a notification area (offscreen) the
// window stays an ordinary window and balloons show inside it; with one (pretended here) the
// window starts hidden, minimises into the tray, and comes back by the menu and the clicks.
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "main_window_rig.h"

namespace inc::gui {
namespace {

using test::WindowRig;
using Answer = Dialogs::Answer;

NoticeBar* notice(const WindowRig& rig) { return rig.find<NoticeBar>("Notice"); }

// A port that cannot be opened: the station tells it in a balloon.
void balloonOfAMissingPort(MainWindow& w) {
  ComPortSettings s = w.serialPort().settings();
  s.port = "/dev/no-such-port";
  w.serialPort().setSettings(s);
  w.SpBtnOpenComClick();
}

TEST(TrayFallback, WithoutATrayTheWindowStaysReachableAndBalloonsShowInIt) {
  WindowRig rig;  // offscreen: no notification area
  rig.writeIni("[Form]\r\nStartInTrey=1\r\nMinToTrey=1\r\n");
  MainWindow& w = rig.start();
  ASSERT_FALSE(w.trayIcon().trayAvailable());
  EXPECT_FALSE(w.startsHidden());
  EXPECT_FALSE(w.trayIcon().iconShown());
  w.show();

  QSignalSpy trayBalloons(&w.trayIcon(), &TrayIcon::balloonShown);
  balloonOfAMissingPort(w);
  EXPECT_TRUE(notice(rig)->isVisible());
  EXPECT_EQ(notice(rig)->title(), QStringLiteral("Внимание!"));
  EXPECT_EQ(notice(rig)->text(), QStringLiteral("Не могу открыть порт: /dev/no-such-port"));
  EXPECT_EQ(trayBalloons.count(), 0);

  w.showMinimized();
  QTest::qWait(50);
  EXPECT_TRUE(w.isVisible());  // minimised, not hidden away
  w.trayIcon().N5Click();
  EXPECT_TRUE(w.isVisible());
}

// A warning that comes and goes without a tray must not make the plot jump.
TEST(TrayFallback, NoticeLiesOverTheChartWithoutMovingIt) {
  WindowRig rig;
  MainWindow& w = rig.start();
  w.resize(600, 700);
  w.show();
  QApplication::processEvents();
  auto* chart = rig.find<ChartWidget>("GraphM1");
  const QRect before = chart->geometry();
  balloonOfAMissingPort(w);
  QApplication::processEvents();
  ASSERT_TRUE(notice(rig)->isVisible());
  EXPECT_EQ(chart->geometry(), before);
  const QRect over(notice(rig)->mapTo(&w, QPoint(0, 0)), notice(rig)->size());
  EXPECT_EQ(over.topLeft(), chart->mapTo(&w, QPoint(0, 0)));
  EXPECT_EQ(over.width(), chart->width());
  EXPECT_LT(over.height(), chart->height() / 3);
  w.resize(700, 700);  // the notice follows the chart's width
  QApplication::processEvents();
  EXPECT_EQ(notice(rig)->width(), chart->width());
}

TEST(TrayIconTest, StartInTrayShowsOnlyTheIconAndBalloonsGoToIt) {
  WindowRig rig;
  rig.trayAvailable = true;
  rig.writeIni("[Form]\r\nStartInTrey=1\r\n");
  MainWindow& w = rig.start();
  EXPECT_TRUE(w.startsHidden());
  EXPECT_TRUE(w.trayIcon().iconShown());
  EXPECT_FALSE(w.isVisible());

  QSignalSpy trayBalloons(&w.trayIcon(), &TrayIcon::balloonShown);
  balloonOfAMissingPort(w);
  ASSERT_EQ(trayBalloons.count(), 1);
  EXPECT_EQ(trayBalloons[0][0].toString(), QStringLiteral("Внимание!"));
  EXPECT_EQ(trayBalloons[0][1].toString(), QStringLiteral("Не могу открыть порт: /dev/no-such-port"));
  EXPECT_EQ(trayBalloons[0][2].toInt(), 50000);
  EXPECT_FALSE(notice(rig)->isVisible());

  w.trayIcon().N4Click();  // "Показать"
  EXPECT_TRUE(w.isVisible());
}

TEST(TrayIconTest, MenuItemsInOrder) {
  WindowRig rig;
  MainWindow& w = rig.start();
  QStringList items;
  for (QAction* a : w.trayIcon().popupMenu().actions()) items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items, (QStringList{"Показать", "Скрыть", "-", "Выход"}));
}

TEST(TrayIconTest, MinimisingHidesWithTheOptionAndADoubleClickBringsItBackNormal) {
  WindowRig rig;
  rig.trayAvailable = true;
  rig.writeIni("[Form]\r\nMinToTrey=1\r\n");
  MainWindow& w = rig.start();
  w.show();
  w.showMinimized();
  ASSERT_TRUE(test::waitFor([&] { return !w.isVisible(); }, 2000));
  w.trayIcon().TrayIcon1Click();  // a single click shows nothing
  EXPECT_FALSE(w.isVisible());
  w.trayIcon().TrayIcon1DblClick();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isMinimized());
}

TEST(TrayIconTest, MinimisingWithoutTheOptionKeepsTheWindow) {
  WindowRig rig;
  rig.trayAvailable = true;
  MainWindow& w = rig.start();
  w.show();
  w.showMinimized();
  QTest::qWait(50);
  EXPECT_TRUE(w.isVisible());
}

TEST(TrayIconTest, HideWorksWithoutTheOptionAndOnlyShowOrABalloonClickUndoIt) {
  WindowRig rig;
  rig.trayAvailable = true;
  MainWindow& w = rig.start();
  w.show();
  w.trayIcon().N5Click();  // "Скрыть"
  EXPECT_FALSE(w.isVisible());
  w.trayIcon().TrayIcon1Click();
  EXPECT_FALSE(w.isVisible());
  w.trayIcon().TrayIcon1BalloonHintClick();
  EXPECT_TRUE(w.isVisible());
}

// While a balloon is up, Qt reports a click on the icon as a balloon click as well, right
// before the icon's own: the right click must still open the menu, a single click must not show
// the window. A click on the balloon alone shows it.
TEST(TrayIconTest, ClickOnTheIconWhileABalloonIsUpIsNoBalloonClick) {
  WindowRig rig;
  rig.trayAvailable = true;
  rig.writeIni("[Form]\r\nStartInTrey=1\r\n");
  MainWindow& w = rig.start();
  QSystemTrayIcon& icon = w.trayIcon().icon();
  for (const bool balloonFirst : {true, false}) {
    for (const auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::Trigger}) {
      if (balloonFirst) emit icon.messageClicked();
      emit icon.activated(reason);
      if (!balloonFirst) emit icon.messageClicked();
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      EXPECT_FALSE(w.isVisible()) << reason << balloonFirst;
    }
  }
  emit icon.messageClicked();
  EXPECT_TRUE(test::waitFor([&] { return w.isVisible(); }, 1000));
}

// The panel restarts or is removed while the window is hidden: the window comes back, balloons
// show inside it, and it does not hide into the missing tray; with the tray back, it can.
TEST(TrayIconTest, ATrayThatGoesAwayBringsTheHiddenWindowBack) {
  WindowRig rig;
  rig.trayAvailable = true;
  rig.writeIni("[Form]\r\nStartInTrey=1\r\nMinToTrey=1\r\n");
  MainWindow& w = rig.start();
  bool trayThere = true;
  w.trayIcon().setTrayPresenceCheck([&] { return trayThere; }, 20);
  QTest::qWait(60);
  EXPECT_FALSE(w.isVisible());

  trayThere = false;
  ASSERT_TRUE(test::waitFor([&] { return w.isVisible(); }, 1000));
  balloonOfAMissingPort(w);
  EXPECT_TRUE(notice(rig)->isVisible());
  w.trayIcon().N5Click();
  EXPECT_TRUE(w.isVisible());

  trayThere = true;
  QTest::qWait(60);
  w.trayIcon().N5Click();
  EXPECT_FALSE(w.isVisible());
}

TEST(TrayIconTest, ExitWhileHiddenAsksAndCancelLeavesItRunningAndHidden) {
  WindowRig rig;
  rig.trayAvailable = true;
  rig.writeIni("[Form]\r\nStartInTrey=1\r\n");
  // Today's file exists, so the closing save appends and the readings stay unsaved in the log.
  std::filesystem::create_directories(rig.todaysLogFile().parent_path());
  std::ofstream(rig.todaysLogFile()).close();
  MainWindow& w = rig.start();
  QSignalSpy closed(&w, &MainWindow::closed);
  rig.receive(test::exampleFrame());
  rig.dialogs.closeAnswer = Answer::Cancel;
  w.trayIcon().N7Click();  // "Выход"
  EXPECT_EQ(rig.dialogs.questions, std::vector<std::string>{"Сохранить статистику? | Завершение работы"});
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(closed.count(), 0);
  EXPECT_TRUE(rig.find<QTimer>("TimerSignalOFFData")->isActive());

  rig.dialogs.closeAnswer = Answer::No;
  w.trayIcon().N7Click();
  EXPECT_EQ(closed.count(), 1);
}

// An alarm shows its balloon again at every tick of TimerAlarm. While the icon's menu is open
// none comes (it would lie over "Показать" and "Скрыть"); the first tick after it closes shows
// it again.
TEST(TrayIconTest, NoAlarmBalloonWhileTheMenuIsOpen) {
  WindowRig rig;
  rig.trayAvailable = true;
  MainWindow& w = rig.start();
  w.show();
  rig.find<QLineEdit>("EditT1H")->setText(QStringLiteral("37,0"));
  rig.receive(test::exampleFrame());  // T1 37,5: over the band
  ASSERT_EQ(w.station().latches().T1AlarmLatch, 1);
  auto* alarmTimer = rig.find<QTimer>("TimerAlarm");
  alarmTimer->setInterval(5);  // its ticks without 700 ms each
  QSignalSpy balloons(&w.trayIcon(), &TrayIcon::balloonShown);
  QSignalSpy ticks(alarmTimer, &QTimer::timeout);
  ASSERT_TRUE(test::waitFor([&] { return balloons.count() >= 2; }));

  QMenu& menu = w.trayIcon().popupMenu();
  menu.popup(QPoint(20, 20));
  ASSERT_TRUE(test::waitFor([&] { return menu.isVisible(); }));
  balloons.clear();
  const int ticksBefore = ticks.count();
  ASSERT_TRUE(test::waitFor([&] { return ticks.count() >= ticksBefore + 5; }));
  EXPECT_EQ(balloons.count(), 0);
  EXPECT_FALSE(notice(rig)->isVisible());  // nor in the window: there is a tray

  menu.hide();
  ASSERT_TRUE(test::waitFor([&] { return balloons.count() >= 1; }));
  EXPECT_EQ(balloons[0][0].toString(), QStringLiteral("Температура T1"));
}

TEST(TrayIconTest, HintShowsTheReadingsOnFourLines) {
  for (const bool tray : {false, true}) {
    WindowRig rig;
    rig.trayAvailable = tray;
    MainWindow& w = rig.start();
    EXPECT_EQ(w.trayIcon().hint(), QStringLiteral("T1=\nT2=\nT3="));
    rig.receive(test::exampleFrame());
    const QString hint = QStringLiteral("T1=37,5°C\nT2=37,4°C\nT3=25,1°C\n55%");
    EXPECT_EQ(w.trayIcon().hint(), hint);
    EXPECT_EQ(w.trayIcon().icon().toolTip(), tray ? hint : QString());
    rig.receive(test::frame(0x02, 608, 598, 251, 56));
    EXPECT_EQ(w.trayIcon().hint(), QStringLiteral("T1=38°C\nT2=37,4°C\nT3=25,1°C\n56%"));
  }
}

}  // namespace
}  // namespace inc::gui
