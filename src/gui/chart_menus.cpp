#include "gui/chart_menus.h"

#include <QActionGroup>
#include <QColorDialog>

#include "gui/chart_painter.h"

namespace inc::gui {

ChartMenus::ChartMenus(ChartPresenter& graph, QWidget* parent)
    : QObject(parent), graph_(graph), curves_(new QMenu(parent)), output_(new QMenu(parent)) {
  addCheck(curves_, QStringLiteral("T1"), &ChartPresenter::PMenuT1);
  addCheck(curves_, QStringLiteral("T2"), &ChartPresenter::PMenuT2);
  addCheck(curves_, QStringLiteral("T3"), &ChartPresenter::PMenuT3);
  addCheck(curves_, QStringLiteral("Влажн."), &ChartPresenter::PMenuHm);
  window_ = curves_->addAction(QStringLiteral("Окно Т"));
  window_->setCheckable(true);
  connect(window_, &QAction::triggered, this, [this] {
    graph_.PMenuWindowClick();
    window_->setChecked(graph_.PMenuWindow());
  });
  addCheck(curves_, QStringLiteral("+"), &ChartPresenter::PMenuPerekrestie);
  connect(curves_, &QMenu::aboutToShow, this, [this] { syncCurvesMenu(); });
  syncCurvesMenu();

  QAction* color = output_->addAction(QStringLiteral("Цвет графика"));
  connect(color, &QAction::triggered, this, [this] { graph_.N10Click(); });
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
  connect(nagrev_, &QAction::triggered, this, [this] { graph_.PmenuNagrevClick(); });
  connect(humidity_, &QAction::triggered, this, [this] { graph_.PmenuHumidityClick(); });
  connect(output_, &QMenu::aboutToShow, this, [this] { syncOutputMenu(); });
  syncOutputMenu();
}

QAction* ChartMenus::addCheck(QMenu* menu, const QString& caption, bool ChartPresenter::*flag) {
  QAction* a = menu->addAction(caption);
  a->setCheckable(true);
  connect(a, &QAction::toggled, this, [this, flag](bool on) { graph_.*flag = on; });
  checks_.emplace_back(a, flag);
  return a;
}

void ChartMenus::syncCurvesMenu() {
  for (auto& [action, flag] : checks_) action->setChecked(graph_.*flag);
  window_->setChecked(graph_.PMenuWindow());
}

void ChartMenus::syncOutputMenu() { (graph_.PmenuHumidity() ? humidity_ : nagrev_)->setChecked(true); }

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
