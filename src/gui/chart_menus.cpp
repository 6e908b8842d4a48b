#include "gui/chart_menus.h"

#include <QActionGroup>
#include <QColorDialog>

#include "gui/chart_painter.h"

namespace inc::gui {

ChartMenus::ChartMenus(ChartPresenter& graph, QWidget* parent)
    : QObject(parent), graph_(graph), curves_(new QMenu(parent)), output_(new QMenu(parent)) {
  const auto addCurve = [this](const QString& caption, ChartPresenter::Curve curve) {
    addCheck(
        curves_, caption, [this, curve] { return graph_.curveShown(curve); },
        [this, curve](bool on) { graph_.showCurve(curve, on); });
  };
  addCurve(QStringLiteral("T1"), ChartPresenter::kCurveT1);
  addCurve(QStringLiteral("T2"), ChartPresenter::kCurveT2);
  addCurve(QStringLiteral("T3"), ChartPresenter::kCurveT3);
  addCurve(QStringLiteral("Влажн."), ChartPresenter::kCurveHm);
  window_ = curves_->addAction(QStringLiteral("Окно Т"));
  window_->setCheckable(true);
  connect(window_, &QAction::triggered, this, [this] {
    graph_.toggleFloatingWindow();
    window_->setChecked(graph_.floatingWindowOn());
  });
  addCheck(
      curves_, QStringLiteral("+"), [this] { return graph_.crosshairShown(); },
      [this](bool on) { graph_.showCrosshair(on); });
  connect(curves_, &QMenu::aboutToShow, this, [this] { syncCurvesMenu(); });
  syncCurvesMenu();

  QAction* color = output_->addAction(QStringLiteral("Цвет графика"));
  connect(color, &QAction::triggered, this, [this] { graph_.chooseColor(ColorTarget::Nagrev); });
  auto* group = new QActionGroup(output_);
  group->setExclusive(true);
  nagrev_ = group->addAction(QStringLiteral("Нагрев воды"));
  humidity_ = group->addAction(QStringLiteral("Управление влажностью"));
  // The other outputs are in the group but never offered.
  for (const char* hidden : {"Звуковая сигнализация", "Вывод Охлаждение", "Вывод Аварийное реле",
                             "Вывод Разность T1 T2", "Повороты лотков"}) {
    QAction* a = group->addAction(QString::fromUtf8(hidden));
    a->setVisible(false);
  }
  for (QAction* a : group->actions()) {
    a->setCheckable(true);
    output_->addAction(a);
  }
  connect(nagrev_, &QAction::triggered, this, [this] { graph_.chooseOutput(OutputChoice::WaterHeating); });
  connect(humidity_, &QAction::triggered, this, [this] { graph_.chooseOutput(OutputChoice::Humidity); });
  connect(output_, &QMenu::aboutToShow, this, [this] { syncOutputMenu(); });
  syncOutputMenu();
}

QAction* ChartMenus::addCheck(QMenu* menu, const QString& caption, std::function<bool()> shown,
                              std::function<void(bool)> show) {
  QAction* a = menu->addAction(caption);
  a->setCheckable(true);
  connect(a, &QAction::toggled, this, [show = std::move(show)](bool on) { show(on); });
  checks_.emplace_back(a, std::move(shown));
  return a;
}

void ChartMenus::syncCurvesMenu() {
  for (auto& [action, shown] : checks_) action->setChecked(shown());
  window_->setChecked(graph_.floatingWindowOn());
}

void ChartMenus::syncOutputMenu() { (graph_.showsHumidityOutput() ? humidity_ : nagrev_)->setChecked(true); }

QPoint ChartMenus::curvesMenuPoint(const QWidget* mainWindow, const QWidget* panel4, const QWidget* label1) {
  const QPoint panel = panel4->mapTo(mainWindow, QPoint(0, 0));
  return mainWindow->frameGeometry().topLeft() + panel + label1->pos();
}

std::optional<Rgb> QtColorDialog::chooseColor(Rgb initial) {
  const QColor c = QColorDialog::getColor(toQColor(initial), parent_);
  if (!c.isValid()) return std::nullopt;
  return fromQColor(c);
}

}  // namespace inc::gui
