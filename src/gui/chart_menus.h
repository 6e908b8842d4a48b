#pragma once
// The chart's popup menus over a ChartPresenter, and the colour dialog for its colour choices.
// PopupMenuCurves (the legend panel's menu): check items T1, T2, T3, Влажн., Окно Т, "+".
// PopupMenuColorCurveNagrev (the output curve controls' menu): "Цвет графика" and the radio
// group that chooses the output the output curve shows. Check marks are taken from the view
// each time a menu opens, so changes made elsewhere (the settings dialog) show.
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

#include "core/graph/chart_presenter.h"
#include "core/graph/graph_ports.h"

namespace inc::gui {

class ChartMenus final : public QObject {
  Q_OBJECT
 public:
  ChartMenus(ChartPresenter& graph, QWidget* parent);

  QMenu* curvesMenu() const { return curves_; }
  QMenu* outputCurveMenu() const { return output_; }

  // Label1Click: where PopupMenuCurves opens: the main window's outer frame corner plus the
  // places of the legend panel in the window and of the label "  V  " in the panel.
  static QPoint curvesMenuPoint(const QWidget* mainWindow, const QWidget* panel4, const QWidget* label1);

 private:
  // A check item showing `shown()` and telling `show(on)` when toggled.
  QAction* addCheck(QMenu* menu, const QString& caption, std::function<bool()> shown,
                    std::function<void(bool)> show);
  void syncCurvesMenu();
  void syncOutputMenu();

  ChartPresenter& graph_;
  QMenu* curves_;
  QMenu* output_;
  QAction* window_ = nullptr;
  QAction* nagrev_ = nullptr;
  QAction* humidity_ = nullptr;
  std::vector<std::pair<QAction*, std::function<bool()>>> checks_;
};

// ColorDialog1 over QColorDialog.
class QtColorDialog final : public ColorDialogPort {
 public:
  explicit QtColorDialog(QWidget* parent) : parent_(parent) {}
  std::optional<Rgb> chooseColor(Rgb initial) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace inc::gui
