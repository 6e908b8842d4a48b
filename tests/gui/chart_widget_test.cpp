// The chart on the screen: what it draws (rendered offscreen into an image), the operator's
// events reaching the model, one repaint for many changes; the floating window and the menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>

#include "core/log/reading_log.h"
#include "gui/chart_menus.h"
#include "gui/chart_widget.h"
#include "gui/floating_window.h"

namespace inc::gui {
namespace {

constexpr Rgb kWhite = makeRgb(255, 255, 255);
constexpr Rgb kRed = makeRgb(255, 0, 0);
constexpr Rgb kGreen = makeRgb(0, 200, 0);

// 0 ... 150 by 30 ... 50, white background, green grid, curve 0 red.
struct Scene {
  ChartModel model;
  Scene() {
    model.setMaxXValue(150);
    model.setMinYValue(30);
    model.setMaxYValue(50);
    model.setBackgroundColor(kWhite);
    model.setColorGrid(kGreen);
    model.setCurveColor(0, kRed);
  }
  QImage render(ChartWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    w.render(&img);
    return img;
  }
};

// Curve 0 flat at 40.3 across the whole X range, in a 640 x 320 widget.
struct FlatCurveScene : Scene {
  ChartWidget w{model};
  FlatCurveScene() {
    for (const double x : {0.0, 73.0, 150.0}) model.AddPoint(0, x, 40.3);
    w.resize(640, 320);
  }
};

Rgb at(const QImage& img, int x, int y) { return fromQColor(img.pixelColor(x, y)); }

// Whether `color` is within `slack` rows of row y in column x.
bool nearRow(const QImage& img, int x, int y, Rgb color, int slack = 1) {
  for (int r = y - slack; r <= y + slack; ++r)
    if (at(img, x, r) == color) return true;
  return false;
}

int px(double v) { return static_cast<int>(std::lround(v)); }

TEST(ChartWidgetPaint, CurveGridAndBackground) {
  FlatCurveScene s;
  const QImage img = s.render(s.w);
  const PlotArea& a = s.model.plotArea();
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(s.model.width(), 640);

  // The curve across the plot.
  for (double x : {10.0, 75.0, 140.0})
    EXPECT_TRUE(nearRow(img, px(s.model.xToPixel(x)), px(s.model.yToPixel(40.3)), kRed)) << x;

  // A dotted grid line at the Y tick 45: about every other pixel of its row.
  const int gridRow = px(s.model.yToPixel(45));
  int greens = 0;
  for (int x = a.left + 1; x < a.left + a.width; ++x) greens += at(img, x, gridRow) == kGreen;
  EXPECT_GT(greens, a.width / 4);
  EXPECT_LT(greens, a.width);  // dotted, not solid

  // Background between the grid lines and in the margin.
  const double step = s.model.xTicks().step;
  const int between = px(s.model.xToPixel(step / 2));
  EXPECT_EQ(at(img, between, px(s.model.yToPixel(45.5))), kWhite);
  EXPECT_EQ(at(img, 1, 1), kWhite);
}

// The frame and the tick labels stay readable whatever background the operator picks.
TEST(ChartWidgetPaint, ScaleStandsOutFromAnyBackground) {
  const struct {
    const char* name;
    Rgb background;
  } cases[] = {{"black", makeRgb(0, 0, 0)},
               {"navy", makeRgb(0, 0, 128)},
               {"white", kWhite},
               {"grey", makeRgb(128, 128, 128)},
               {"yellow", makeRgb(255, 255, 0)}};
  for (const auto& c : cases) {
    Scene s;
    s.model.setBackgroundColor(c.background);
    ChartWidget w(s.model);
    w.resize(640, 320);
    const QImage img = s.render(w);
    const PlotArea& a = s.model.plotArea();
    const QColor frame = img.pixelColor(a.left, a.top + a.height / 2);
    const QColor bg = toQColor(c.background);
    const int diff = std::abs(qGray(frame.rgb()) - qGray(bg.rgb()));
    EXPECT_GE(diff, 100) << c.name;
  }
}

TEST(ChartWidgetPaint, MarkersOnlyWithDetails) {
  FlatCurveScene s;
  ChartWidget& w = s.w;
  QImage img = s.render(w);  // the first render lays the widget out
  const int x = px(s.model.xToPixel(73));
  const int beside = px(s.model.xToPixel(73 + 2 * s.model.xTicks().step / 3));
  const int centre = px(s.model.yToPixel(40.3));
  // The row the line itself takes, and a row of the 3 x 3 marker that the line does not.
  int lineRow = -1;
  for (int r = centre - 1; r <= centre + 1; ++r)
    if (at(img, beside, r) == kRed) lineRow = r;
  ASSERT_NE(lineRow, -1);
  const int markerRow = lineRow == centre - 1 ? centre + 1 : centre - 1;
  EXPECT_NE(at(img, x, markerRow), kRed);
  s.model.setDetails(true);
  img = s.render(w);
  EXPECT_EQ(at(img, x, markerRow), kRed);
  EXPECT_NE(at(img, beside, markerRow), kRed);  // only at the points
}

TEST(ChartWidgetPaint, ReadingAboveTheRangeIsClippedUntilScale100) {
  Scene s;
  s.model.setStoredPointer(ChartModel::kPlotCentre);
  s.model.SetScale(101);
  s.model.AddPoint(0, 0, 40);
  s.model.AddPoint(0, 70, 60);  // above MaxYValue
  s.model.AddPoint(0, 149, 40);
  ChartWidget w(s.model);
  w.resize(640, 320);
  QImage img = s.render(w);
  const PlotArea& a = s.model.plotArea();
  for (int y = 0; y < a.top; ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_NE(at(img, x, y), kRed) << x << "," << y;
  EXPECT_TRUE(nearRow(img, px(s.model.xToPixel(20)), px(s.model.yToPixel(40 + 20 * 20 / 70.0)), kRed));

  s.model.SetScale(100);  // the middle click: the ranges widen to the data
  img = s.render(w);
  EXPECT_DOUBLE_EQ(s.model.MaxYValue(), 60);
  EXPECT_TRUE(nearRow(img, px(s.model.xToPixel(70)), px(s.model.yToPixel(60)), kRed, 2));
}

TEST(ChartWidgetPaint, FarOffPointsOfADeepZoomStillCutCorrectly) {
  Scene s;
  s.model.AddPoint(0, 0, 30);
  s.model.AddPoint(0, 150, 50);  // the diagonal of the plot
  s.model.setStoredPointer(ChartModel::kPlotCentre);
  s.model.SetScale(100000);  // both ends lie hundreds of thousands of pixels away
  ChartWidget w(s.model);
  w.resize(640, 320);
  const QImage img = s.render(w);
  const PlotArea& a = s.model.plotArea();
  const int cx = a.left + a.width / 2;
  EXPECT_TRUE(nearRow(img, cx, px(s.model.yToPixel(s.model.PointToValue(cx, 0).x * 20 / 150 + 30)), kRed, 2));
}

// ---- events -----------------------------------------------------------------------------------

void click(QWidget& w, Qt::MouseButton b, QPoint p) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), w.mapToGlobal(QPointF(p)), b, b, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), w.mapToGlobal(QPointF(p)), b, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&w, &release);
}

TEST(ChartWidgetEvents, FirstClickFocusesSecondZooms) {
  Scene s;
  s.model.AddPoint(0, 0, 35);
  s.model.AddPoint(0, 149, 45);
  // Another control of the window holds the focus.
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* chart = new ChartWidget(s.model, &window);
  chart->setGeometry(0, 30, 640, 320);
  window.resize(640, 350);
  window.show();
  window.activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(s.model.focused());
  ChartWidget& w = *chart;
  click(w, Qt::LeftButton, {300, 150});
  EXPECT_EQ(s.model.scale(), 100);
  EXPECT_TRUE(s.model.focused());
  click(w, Qt::LeftButton, {300, 150});
  EXPECT_EQ(s.model.scale(), 200);
  click(w, Qt::MiddleButton, {300, 150});
  EXPECT_EQ(s.model.scale(), 100);
}

TEST(ChartWidgetEvents, PointerMovesAreForwarded) {
  Scene s;
  ChartWidget w(s.model);
  w.resize(640, 320);
  std::vector<QPoint> seen;
  QObject::connect(&w, &ChartWidget::pointerMoved, [&](int x, int y) { seen.emplace_back(x, y); });
  QMouseEvent move(QEvent::MouseMove, QPointF(120, 80), w.mapToGlobal(QPointF(120, 80)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
  EXPECT_EQ(seen, std::vector<QPoint>{QPoint(120, 80)});
}

class CountingChart final : public ChartWidget {
 public:
  using ChartWidget::ChartWidget;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    ChartWidget::paintEvent(e);
  }
};

TEST(ChartWidgetEvents, ManyChangesOneRepaint) {
  Scene s;
  CountingChart w(s.model);
  w.resize(640, 320);
  w.show();
  QApplication::processEvents();
  w.paints = 0;
  for (int i = 0; i < 5000; ++i) s.model.AddPoint(0, i % 150, 30 + i % 20);
  s.model.Clear(1);
  s.model.setCurveColor(2, kGreen);
  EXPECT_EQ(w.paints, 0);  // nothing painted while the changes come in
  QApplication::processEvents();
  EXPECT_EQ(w.paints, 1);
  QApplication::processEvents();
  EXPECT_EQ(w.paints, 1);
}

// ---- floating window and menus ----------------------------------------------------------------

TEST(FloatingWindow, BlackHalfTransparentFiveWhiteRows) {
  FloatingWindow f;
  EXPECT_TRUE(f.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(f.isVisible());
  EXPECT_NEAR(f.opacity(), 153.0 / 255.0, 0.01);
  EXPECT_EQ(f.palette().color(QPalette::Window), QColor(Qt::black));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f.row(i)->palette().color(QPalette::WindowText), QColor(Qt::white));
    if (i) {
      EXPECT_EQ(f.row(i)->y() - f.row(i - 1)->y(), 16);
    }
  }
  FloatingWindowPort& port = f;
  port.setLineTexts("10:15:30", "T1=37,5", "T2=37,4", "T3=25,1");
  port.setValueText("37,500");
  EXPECT_EQ(f.row(0)->text(), QStringLiteral("10:15:30"));
  EXPECT_EQ(f.row(1)->text(), QStringLiteral("T1=37,5"));
  EXPECT_EQ(f.row(4)->text(), QStringLiteral("37,500"));
  EXPECT_GE(f.width(), f.row(1)->width());
  EXPECT_EQ(port.windowHeight(), f.height());
  EXPECT_GT(f.height(), 4 * 16);
  port.moveTo(200, 300);
  EXPECT_EQ(f.pos(), QPoint(200, 300));
}

TEST(ChartMenus, CheckAndRadioItemsDriveTheView) {
  VectorReadingLog log;
  auto values = ValueArrays::allocate();
  ChartPresenter g({&log, values.get(), nullptr}, NumberFormat(','));
  QWidget parent;
  ChartMenus menus(g, &parent);

  const auto items = menus.curvesMenu()->actions();
  ASSERT_EQ(items.size(), 6);
  QStringList captions;
  for (QAction* a : items) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"T1", "T2", "T3", "Влажн.", "Окно Т", "+"}));
  EXPECT_TRUE(items[1]->isChecked());
  items[1]->trigger();  // T2 off
  EXPECT_FALSE(g.curveShown(ChartPresenter::kCurveT2));
  items[4]->trigger();  // Окно Т
  EXPECT_TRUE(g.floatingWindowOn());
  EXPECT_TRUE(items[4]->isChecked());
  items[5]->trigger();
  EXPECT_TRUE(g.crosshairShown());

  const auto out = menus.outputCurveMenu()->actions();
  int visible = 0;
  for (QAction* a : out) visible += a->isVisible();
  EXPECT_EQ(visible, 3);
  EXPECT_EQ(out[0]->text(), QStringLiteral("Цвет графика"));
  EXPECT_TRUE(out[1]->isChecked());  // Нагрев воды
  out[2]->trigger();                 // Управление влажностью
  EXPECT_EQ(g.outputChoice(), OutputChoice::Humidity);
  EXPECT_FALSE(out[1]->isChecked());
  out[1]->trigger();
  EXPECT_EQ(g.outputChoice(), OutputChoice::WaterHeating);
}

}  // namespace
}  // namespace inc::gui
