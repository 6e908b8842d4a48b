// The chart's controls in the main window reach the ChartPresenter: the pointer over the chart and
// over the window's own surface, the scroll bars, "Тчк", the output curve's edits, a click into
// the log and a colour picked on the legend, stored at once.
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "main_window_rig.h"

namespace inc::gui {
namespace {

using test::WindowRig;

void moveMouse(QWidget* w, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

struct ChartRig : WindowRig {
  MainWindow* w = nullptr;
  ChartRig() {
    w = &start();
    w->resize(700, 700);
    w->show();
    // 200 readings, T1 rising by a sixteenth of a degree each.
    for (unsigned i = 0; i < 200; ++i) receive(test::frame(0x00, 590 + i % 20, 598, 251, 55));
  }
  ChartPresenter& graph() { return w->station().graph(); }
};

TEST(MainWindowChart, PointerOverTheChartReadsOffTheLineAndTheOwnSurfaceHidesTheWindow) {
  ChartRig rig;
  inc::test::changeOptions(rig.w->station(), [&](Options& o) { o.FloatingWindowEnabled = true; });
  auto* chart = rig.find<ChartWidget>("GraphM1");
  const ChartModel& m = rig.graph().chart();
  const QPoint at(static_cast<int>(m.xToPixel(10)), static_cast<int>(m.yToPixel(40)));
  moveMouse(chart, at);
  // The window holds lines 50 ... 199; X 10 is line 60, the 61st.
  EXPECT_TRUE(rig.find<QLabel>("LbCurrentStr")->text().endsWith(QStringLiteral("    Стр. 61")));
  auto* floating = rig.w->findChild<FloatingWindow*>();
  ASSERT_NE(floating, nullptr);
  EXPECT_TRUE(floating->isVisible());

  moveMouse(rig.w->centralWidget(), QPoint(1, 1));  // FormMouseMove
  EXPECT_FALSE(floating->isVisible());

  // The pointer leaves the chart for another program, with no movement over the window's own
  // surface: the readout goes with it instead of staying up with old values.
  moveMouse(chart, at);
  ASSERT_TRUE(floating->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(chart, &leave);
  EXPECT_FALSE(floating->isVisible());
}

// The readout lets the pointer, clicks and the wheel through to the chart, lies on the main
// window's own surface (never a window of its own that could come up over another program's),
// stays whole inside it, and stays away while a modal window of the program is open.
TEST(MainWindowChart, FloatingWindowLetsInputThroughAndGivesWayToModalWindows) {
  ChartRig rig;
  inc::test::changeOptions(rig.w->station(), [&](Options& o) { o.FloatingWindowEnabled = true; });
  auto* chart = rig.find<ChartWidget>("GraphM1");
  auto* floating = rig.w->findChild<FloatingWindow*>();
  ASSERT_NE(floating, nullptr);
  EXPECT_FALSE(floating->isWindow());
  EXPECT_EQ(floating->parentWidget(), rig.w);
  EXPECT_TRUE(floating->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(floating->isVisible()) << "not shown with the main window";

  const ChartModel& m = rig.graph().chart();
  const QPoint at(static_cast<int>(m.xToPixel(10)), static_cast<int>(m.yToPixel(40)));
  moveMouse(chart, at);
  ASSERT_TRUE(floating->isVisible());
  EXPECT_EQ(floating->windowHandle(), nullptr) << "no window of its own";
  const QPoint middle = floating->geometry().center();
  EXPECT_EQ(rig.w->childAt(middle), chart) << "a click there reaches the chart";

  // Near the chart's right and bottom edges it stays whole inside the main window.
  for (const QPoint corner :
       {QPoint(chart->width() - 2, chart->height() - 2), QPoint(chart->width() - 2, 2)}) {
    moveMouse(chart, corner);
    ASSERT_TRUE(floating->isVisible());
    EXPECT_TRUE(rig.w->rect().contains(floating->geometry()))
        << floating->geometry().x() << "," << floating->geometry().y() << " in " << rig.w->width() << "x"
        << rig.w->height();
  }

  test::whileModal<QMessageBox>(
      [&] { QMessageBox::information(rig.w, QStringLiteral("Инкубатор"), QStringLiteral("x")); },
      [&](QMessageBox* box) {
        QApplication::processEvents();
        EXPECT_FALSE(floating->isVisible());
        moveMouse(chart, at);  // a move that reaches the chart all the same
        EXPECT_FALSE(floating->isVisible());
        box->accept();
      });
  moveMouse(chart, at);
  EXPECT_TRUE(floating->isVisible());

  QEvent deactivate(QEvent::WindowDeactivate);  // another window took the focus
  QApplication::sendEvent(rig.w, &deactivate);
  EXPECT_FALSE(floating->isVisible());
}

// A reading line is wider than the label: it is cut in the middle, "    Стр. N" stays whole
// and the full line is the tooltip. Long time captions leave the bar between them its room.
TEST(MainWindowChart, LongTextsAreCutToTheirRoom) {
  ChartRig rig;
  auto* chart = rig.find<ChartWidget>("GraphM1");
  auto* current = rig.find<ElidedLabel>("LbCurrentStr");
  rig.w->resize(420, 700);
  QApplication::processEvents();
  const ChartModel& m = rig.graph().chart();
  moveMouse(chart, QPoint(static_cast<int>(m.xToPixel(10)), static_cast<int>(m.yToPixel(40))));
  EXPECT_TRUE(current->isElided());
  EXPECT_TRUE(current->text().endsWith(QStringLiteral("    Стр. 61")));
  EXPECT_TRUE(current->text().contains(QStringLiteral("…")));
  EXPECT_LE(current->fontMetrics().horizontalAdvance(current->text()), current->contentsRect().width());
  EXPECT_TRUE(current->fullText().startsWith(QStringLiteral("T1=")));
  EXPECT_EQ(current->toolTip(), current->fullText());

  // Status words after both times.
  for (int i = 0; i < 200; ++i) rig.receive(inc::test::telemetryFrame(0x1F, 0x00, 590, 598, 251, 55));
  QApplication::processEvents();
  auto* begin = rig.find<ElidedLabel>("LabelBeginPoint");
  auto* end = rig.find<ElidedLabel>("LabelEndPoint");
  auto* bar = rig.find<QScrollBar>("ScrollBarXScale");
  ASSERT_GT(end->fullText().size(), 40) << end->fullText().toStdString();
  EXPECT_TRUE(end->isElided());
  EXPECT_TRUE(end->text().startsWith(end->fullText().left(8)));  // the time stays readable
  EXPECT_TRUE(end->toolTip().startsWith(end->fullText()));
  EXPECT_GE(bar->width(), rig.w->width() / 3);
  EXPECT_LE(begin->width(), bar->width());
}

// At the window's usual width a time with its status word is read whole on both sides of the
// bar («06:13:52_Проветривание», not «06:13:52_Пров…»), and the bar keeps its room.
TEST(MainWindowChart, TimeLabelsShowAStatusWordWhole) {
  ChartRig rig;
  rig.w->resize(Settings{}.Form.Width, Settings{}.Form.Height);
  constexpr std::uint8_t kVentilation = 0x04;
  for (int i = 0; i < 200; ++i) rig.receive(inc::test::telemetryFrame(kVentilation, 0x00, 590, 598, 251, 55));
  QApplication::processEvents();
  auto* bar = rig.find<QScrollBar>("ScrollBarXScale");
  for (const char* name : {"LabelBeginPoint", "LabelEndPoint"}) {
    auto* label = rig.find<ElidedLabel>(name);
    EXPECT_TRUE(label->fullText().endsWith(QStringLiteral("_Проветривание")))
        << label->fullText().toStdString();
    EXPECT_FALSE(label->isElided()) << name << ": " << label->text().toStdString() << " " << label->width()
                                    << " of " << label->fontMetrics().horizontalAdvance(label->fullText())
                                    << " bar " << bar->width() << " window " << rig.w->width();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << name;
  }
  EXPECT_GE(bar->width(), rig.w->width() / 3);
}

TEST(MainWindowChart, ScrollBarsMoveTheWindowAndTheRanges) {
  ChartRig rig;
  auto* all = rig.find<QScrollBar>("ScrollBarAllGraf");
  EXPECT_EQ(all->maximum(), 199);
  EXPECT_EQ(all->value(), 199);
  EXPECT_TRUE(all->toolTip().endsWith(QStringLiteral("строка 199, всего 200")));
  all->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the operator's arrow click
  EXPECT_EQ(rig.graph().windowNewestLine(), 198);
  EXPECT_TRUE(all->toolTip().endsWith(QStringLiteral("строка 198, всего 200")));
  all->setValue(150);  // a position set by the program rebuilds nothing
  EXPECT_EQ(rig.graph().windowNewestLine(), 198);

  rig.find<QScrollBar>("ScrollBarXScale")->setValue(0);
  EXPECT_EQ(rig.graph().chart().MaxXValue(), 50);
  EXPECT_EQ(all->pageStep(), 1);  // the trough step follows XScale (at least 1)
  rig.find<QScrollBar>("ScrollBarGainY")->setValue(100);
  EXPECT_EQ(rig.graph().chart().MaxYValue() - rig.graph().chart().MinYValue(), 1);
  rig.find<QScrollBar>("ScrollBarPosY")->setValue(120);
  EXPECT_EQ(rig.graph().chart().MinYValue(), -10);

  rig.find<QToolButton>("SpBtnDetails")->click();
  EXPECT_TRUE(rig.graph().chart().Details());
  rig.find<QToolButton>("SpBtnDetails")->click();
  EXPECT_FALSE(rig.graph().chart().Details());
}

TEST(MainWindowChart, OutputCurveEditsTakeEitherMarkAsTheSeparator) {
  ChartRig rig;
  auto* offset = rig.find<QLineEdit>("EdOfsetNagreCurve");
  rig.find<QCheckBox>("ChBoxGrafNagrev")->click();
  EXPECT_TRUE(offset->isEnabled());
  EXPECT_TRUE(rig.graph().outputCurveShown());
  offset->clear();
  QTest::keyClicks(offset, QStringLiteral("36.5"));
  EXPECT_EQ(offset->text(), QStringLiteral("36,5"));
  EXPECT_EQ(rig.graph().outputCurveOffsetText(), "36,5");
}

TEST(MainWindowChart, ClickIntoTheLogTellsTheLineNumber) {
  ChartRig rig;
  auto* memo = rig.find<LogView>("Memo1");
  memo->setCaret({4, 0});  // brings the line into view
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->lineRect(4).center());
  EXPECT_EQ(rig.find<QLabel>("StatusBar1")->text(), QStringLiteral("Строка 5"));
}

TEST(MainWindowChart, ColourPickedOnTheLegendIsShownAndStoredAtOnce) {
  ChartRig rig;
  test::whileModal<QColorDialog>([&] { emit rig.find<ClickableLabel>("LbColorT1")->clicked(); },
                                 [](QColorDialog* d) {
                                   d->setCurrentColor(QColor(255, 0, 0));
                                   d->accept();
                                 });
  EXPECT_EQ(rig.graph().chart().curve(ChartPresenter::kCurveT1).color, makeRgb(255, 0, 0));
  EXPECT_EQ(rig.find<QLabel>("LbColorT1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(rig.stored().Color.T1, 255);  // before any closing
}

}  // namespace
}  // namespace inc::gui
