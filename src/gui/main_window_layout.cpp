// The main window's widgets and their places: the chart with its scroll bars on top, the
// navigation and output curve rows under it, the reading log with the alarm bands, value
// panels, Start button and legend at the bottom, the status bar below everything.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

#include "gui/main_window.h"

namespace inc::gui {
namespace {

QScrollBar* scrollBar(Qt::Orientation o, int max, int position, QWidget* parent, const char* name) {
  auto* bar = named(new QScrollBar(o, parent), name);
  bar->setRange(0, max);
  bar->setValue(position);
  bar->setSingleStep(1);
  return bar;
}

QLabel* valuePanel(QWidget* parent, const char* name) {
  auto* l = named(new QLabel(parent), name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(Qt::AlignCenter);
  l->setAutoFillBackground(true);  // alarms colour the panels
  QFont f = l->font();
  f.setPointSize(13);
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

void MainWindow::buildLayout() {
  chartMenus_ = new ChartMenus(station_->graph(), this);

  auto* central = new QWidget(this);
  auto* root = new QVBoxLayout(central);
  root->setContentsMargins(4, 4, 4, 2);
  root->setSpacing(2);
  QWidget* chartArea = buildChartArea(central);
  root->addWidget(chartArea, 1);
  // Over the top of the chart: a notice that comes and goes does not move the plot.
  notice_ = named(new NoticeBar(chartArea), "Notice");
  notice_->overlay(chart_);
  scrollBarAllGraf_ = scrollBar(Qt::Horizontal, 1, 0, central, "ScrollBarAllGraf");
  scrollBarAllGraf_->setPageStep(100);
  root->addWidget(scrollBarAllGraf_);
  root->addWidget(buildNavigationRow(central));
  root->addWidget(buildOutputCurveRow(central));
  root->addWidget(buildLowerArea(central));
  setCentralWidget(central);
  trackOwnSurface(central);

  statusText_ = named(new QLabel(this), "StatusBar1");
  statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusBar()->addWidget(statusText_, 1);

  connectChart();
  connectScrollBars();
  connectOutputCurveControls();
  connectBandEdits();
}

QWidget* MainWindow::buildChartArea(QWidget* parent) {
  auto* area = new QWidget(parent);
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  chart_ = named(new ChartWidget(station_->graph().chart(), area), "GraphM1");
  scrollBarGainY_ = scrollBar(Qt::Vertical, ChartPresenter::kGainYMax, ChartPresenter::kGainYInitial, area,
                              "ScrollBarGainY");
  scrollBarPosY_ =
      scrollBar(Qt::Vertical, ChartPresenter::kPosYMax, ChartPresenter::kPosYInitial, area, "ScrollBarPosY");
  row->addWidget(chart_, 1);
  row->addWidget(scrollBarGainY_);
  row->addWidget(scrollBarPosY_);
  trackOwnSurface(area);
  return area;
}

QWidget* MainWindow::buildNavigationRow(QWidget* parent) {
  auto* w = new QWidget(parent);
  navigationRow_ = w;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // A time with status words after it is cut only where the row has no room for it (see
  // fitTimeLabels): the bar between keeps its stretch.
  const auto timeLabel = [w](const char* name) {
    return named(new ElidedLabel(QStringLiteral("00:00:00"), Qt::ElideRight, w), name);
  };
  labelBeginPoint_ = timeLabel("LabelBeginPoint");
  scrollBarXScale_ = scrollBar(Qt::Horizontal, ChartPresenter::kXScaleMax, ChartPresenter::kXScaleInitial, w,
                               "ScrollBarXScale");
  scrollBarXScale_->setPageStep(50);
  labelEndPoint_ = timeLabel("LabelEndPoint");
  spBtnDetails_ = named(new QToolButton(w), "SpBtnDetails");
  spBtnDetails_->setText(QStringLiteral("Тчк"));
  row->addWidget(labelBeginPoint_);
  row->addWidget(scrollBarXScale_, 1);
  row->addWidget(labelEndPoint_);
  row->addWidget(spBtnDetails_);
  trackOwnSurface(w);
  return w;
}

QWidget* MainWindow::buildOutputCurveRow(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  // The reading under the pointer can be longer than the window is wide: it is cut in the
  // middle, "    Стр. N" stays whole, and the window keeps its size.
  lbCurrentStr_ = named(new ElidedLabel(QString(55, QLatin1Char(' ')), Qt::ElideMiddle, w), "LbCurrentStr");
  lbCurrentStr_->setKeptTail(QStringLiteral("    Стр. "));
  lbCurrentStr_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  chBoxGrafNagrev_ = named(new QCheckBox(w), "ChBoxGrafNagrev");
  chBoxGrafNagrev_->setToolTip(QStringLiteral("Выводить график"));
  edOfsetNagreCurve_ = named(new QLineEdit(w), "EdOfsetNagreCurve");
  edOfsetNagreCurve_->setToolTip(QStringLiteral("Смещение графика"));
  edHeightNagreCurve_ = named(new QLineEdit(w), "EdHeightNagreCurve");
  edHeightNagreCurve_->setToolTip(QStringLiteral("Высота графика"));
  for (QLineEdit* e : {edOfsetNagreCurve_, edHeightNagreCurve_}) {
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000,00")) + 12);
    e->installEventFilter(this);
  }
  row->addWidget(lbCurrentStr_, 1);
  row->addWidget(chBoxGrafNagrev_);
  row->addWidget(edOfsetNagreCurve_);
  row->addWidget(edHeightNagreCurve_);
  trackOwnSurface(w);
  return w;
}

QWidget* MainWindow::buildLowerArea(QWidget* parent) {
  auto* w = new QWidget(parent);
  // As high as the controls on the right need; the chart takes what the window has beyond.
  w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 2, 0, 0);

  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setParent(w);
  memo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  memo_->setMinimumWidth(120);
  memo_->viewport()->installEventFilter(this);
  row->addWidget(memo_, 1);

  auto* right = new QWidget(w);
  auto* col = new QVBoxLayout(right);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(3);
  auto* bands = new QHBoxLayout;
  bands->addWidget(buildBandGroup(right, QStringLiteral("Т1 Тревога"), EditT1H, EditT1L));
  bands->addWidget(buildBandGroup(right, QStringLiteral("Т2 Тревога"), EditT2H, EditT2L));
  bands->addWidget(buildBandGroup(right, QStringLiteral("Влажность"), EditT3H, EditT3L));
  col->addLayout(bands);
  col->addWidget(buildValuePanels(right));

  auto* start = new QHBoxLayout;
  spBtnOpenCom_ = named(new QPushButton(QStringLiteral("Старт"), right), "SpBtnOpenCom");
  comLed1_ = named(new ConnectionLamp(right), "ComLed1");
  start->addWidget(spBtnOpenCom_);
  start->addWidget(comLed1_);
  start->addStretch(1);
  start->addWidget(buildLegend(right));
  col->addLayout(start);
  row->addWidget(right, 0, Qt::AlignBottom);
  trackOwnSurface(w);
  trackOwnSurface(right);
  return w;
}

QWidget* MainWindow::buildBandGroup(QWidget* parent, const QString& title, BandEdit upper, BandEdit lower) {
  static constexpr const char* kNames[] = {"EditT1H", "EditT1L", "EditT2H", "EditT2L", "EditT3H", "EditT3L"};
  auto* box = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(3);
  int r = 0;
  for (const auto& [edit, caption] : {std::pair{upper, "Выше"}, std::pair{lower, "Ниже"}}) {
    auto* e = named(new QLineEdit(box), kNames[edit]);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("100,0")) + 14);
    bandEdits_[edit] = e;
    grid->addWidget(new QLabel(QString::fromUtf8(caption), box), r, 0);
    grid->addWidget(e, r, 1);
    ++r;
  }
  return box;
}

QWidget* MainWindow::buildValuePanels(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  panel1_ = valuePanel(w, "Panel1");
  panel2_ = valuePanel(w, "Panel2");
  panel3_ = named(new QFrame(w), "Panel3");
  panel3_->setFrameShape(QFrame::Panel);
  panel3_->setFrameShadow(QFrame::Sunken);
  panel3_->setAutoFillBackground(true);
  auto* inner = new QVBoxLayout(panel3_);
  inner->setContentsMargins(2, 2, 2, 2);
  lbT3HM_ = named(new QLabel(panel3_), "LbT3HM");
  lbT3HM_->setAlignment(Qt::AlignCenter);
  QFont f = lbT3HM_->font();
  f.setPointSize(11);
  f.setBold(true);
  lbT3HM_->setFont(f);
  inner->addWidget(lbT3HM_);
  const int height = QFontMetrics(f).lineSpacing() * 2 + 10;
  for (QWidget* p :
       {static_cast<QWidget*>(panel1_), static_cast<QWidget*>(panel2_), static_cast<QWidget*>(panel3_)}) {
    p->setMinimumSize(QFontMetrics(panel1_->font()).horizontalAdvance(QStringLiteral("37,0625°C")) + 8,
                      height);
    row->addWidget(p, 1);
  }
  return w;
}

QWidget* MainWindow::buildLegend(QWidget* parent) {
  panel4_ = named(new QFrame(parent), "Panel4");
  panel4_->setFrameShape(QFrame::Panel);
  panel4_->setFrameShadow(QFrame::Raised);
  panel4_->setAutoFillBackground(true);
  panel4_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* row = new QHBoxLayout(panel4_);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(6);
  const std::pair<ColorTarget, const char*> labels[] = {
      {ColorTarget::T1, "T1"}, {ColorTarget::T2, "T2"},   {ColorTarget::T3, "T3"},
      {ColorTarget::HM, "HM"}, {ColorTarget::Fon, "Фон"}, {ColorTarget::Gird, "Сет"}};
  static constexpr const char* kNames[] = {"LbColorT1", "LbColorT2",  "LbColorT3",
                                           "LbHmColor", "LbColorFon", "LbGirdColor"};
  QFont bold = panel4_->font();
  bold.setBold(true);
  int i = 0;
  for (const auto& [target, caption] : labels) {
    auto* l = named(new ClickableLabel(QString::fromUtf8(caption), panel4_), kNames[i++]);
    l->setFont(bold);
    l->setCursor(Qt::PointingHandCursor);
    legendLabels_[target] = l;
    row->addWidget(l);
  }
  label1_ = named(new ClickableLabel(QStringLiteral("  V  "), panel4_), "Label1");
  label1_->setCursor(Qt::PointingHandCursor);
  row->addWidget(label1_);

  ChartPresenter& g = station_->graph();
  // LbColorT1Click … LbGirdColorClick: each legend label chooses its own colour.
  for (const ColorTarget target : {ColorTarget::T1, ColorTarget::T2, ColorTarget::T3, ColorTarget::HM,
                                   ColorTarget::Fon, ColorTarget::Gird})
    connect(legendLabels_[target], &ClickableLabel::clicked, this, [&g, target] { g.chooseColor(target); });
  connect(panel4_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { chartMenus_->curvesMenu()->popup(panel4_->mapToGlobal(at)); });
  connect(label1_, &ClickableLabel::clicked, this,
          [this] { chartMenus_->curvesMenu()->popup(ChartMenus::curvesMenuPoint(this, panel4_, label1_)); });
  return panel4_;
}

void MainWindow::connectChart() {
  ChartPresenter& g = station_->graph();
  connect(chart_, &ChartWidget::pointerMoved, this, [&g](int x, int y) { g.pointerAt(x, y); });
  // The readout is about the point under the pointer: off the chart it shows old values.
  connect(chart_, &ChartWidget::pointerLeft, this, [&g] { g.pointerLeft(); });
  connect(spBtnDetails_, &QToolButton::clicked, this, [&g] { g.toggleDetails(); });
  connect(spBtnOpenCom_, &QPushButton::clicked, this, [this] { SpBtnOpenComClick(); });
}

void MainWindow::connectScrollBars() {
  ChartPresenter& g = station_->graph();
  const auto yBars = [this, &g] { g.setValueBand(scrollBarPosY_->value(), scrollBarGainY_->value()); };
  connect(scrollBarGainY_, &QScrollBar::valueChanged, this, yBars);
  connect(scrollBarPosY_, &QScrollBar::valueChanged, this, yBars);
  connect(scrollBarXScale_, &QScrollBar::valueChanged, this, [&g](int v) { g.setWindowLength(v); });
  // An operator's scroll action (arrow, trough, thumb) comes with the position it goes to;
  // a position set by the program is a change only.
  connect(scrollBarAllGraf_, &QScrollBar::actionTriggered, this, [this, &g](int) {
    g.scrollLogTo(scrollBarAllGraf_->sliderPosition(), scrollBarAllGraf_->maximum());
  });
  connect(scrollBarAllGraf_, &QScrollBar::valueChanged, this,
          [this, &g](int v) { g.logBarMoved(v, scrollBarAllGraf_->maximum()); });
}

void MainWindow::connectOutputCurveControls() {
  ChartPresenter& g = station_->graph();
  connect(chBoxGrafNagrev_, &QCheckBox::clicked, this, [&g](bool on) { g.showOutputCurve(on); });
  connect(edOfsetNagreCurve_, &QLineEdit::textChanged, this,
          [&g](const QString& t) { g.setOutputCurveOffsetText(t.toStdString()); });
  connect(edHeightNagreCurve_, &QLineEdit::textChanged, this,
          [&g](const QString& t) { g.setOutputCurveHeightText(t.toStdString()); });
  for (QWidget* w : {static_cast<QWidget*>(chBoxGrafNagrev_), static_cast<QWidget*>(edOfsetNagreCurve_),
                     static_cast<QWidget*>(edHeightNagreCurve_)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& at) { chartMenus_->outputCurveMenu()->popup(w->mapToGlobal(at)); });
  }
}

void MainWindow::connectBandEdits() {
  for (QLineEdit* e : bandEdits_) connect(e, &QLineEdit::textChanged, this, [this] { EditT1HChange(); });
}

// The time labels ask for their whole texts, the status words after a time included: the bar
// between keeps 35 % of the navigation row, and the labels are cut only where the rest has no
// room for them (at the usual width both show a time with one status word whole).
void MainWindow::fitTimeLabels() { scrollBarXScale_->setMinimumWidth(navigationRow_->width() * 7 / 20); }

void MainWindow::trackOwnSurface(QWidget* w) {
  // The pointer over the window's own surface, outside its controls, hides the floating window.
  w->setMouseTracking(true);
  w->setProperty("ownSurface", true);
  w->installEventFilter(this);
}

}  // namespace inc::gui
