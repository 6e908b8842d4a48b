#pragma once
// GraphM1: the chart on the screen. Draws a ChartModel and hands the operator's mouse, wheel and
// key events to it; the model decides everything. Repaints once when idle after any number of
// model changes.
#include <QWidget>

#include "core/graph/chart_model.h"
#include "gui/chart_painter.h"

namespace inc::gui {

class ChartWidget : public QWidget {
  Q_OBJECT
 public:
  // The model outlives the widget (Station owns it).
  explicit ChartWidget(ChartModel& model, QWidget* parent = nullptr);
  ~ChartWidget() override;

  ChartModel& model() { return model_; }
  QSize sizeHint() const override { return {560, 300}; }

 signals:
  // Every pointer movement over the chart, with or without buttons (GraphM1MouseMove).
  void pointerMoved(int x, int y);
  // The pointer left the chart (to the rest of the window, another program, the desktop).
  void pointerLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void takeTextMetrics();

  ChartModel& model_;
  ChartPainter painter_;
  int wheelRest_ = 0;  // wheel angle not yet worth a step (fine-grained wheels, touchpads)
};

}  // namespace inc::gui
