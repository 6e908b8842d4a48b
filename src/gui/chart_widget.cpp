#include "gui/chart_widget.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

namespace inc::gui {
namespace {

std::optional<ChartButton> chartButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return ChartButton::Left;
    case Qt::RightButton: return ChartButton::Right;
    case Qt::MiddleButton: return ChartButton::Middle;
    default: return std::nullopt;
  }
}

std::optional<ChartKey> chartKey(const QKeyEvent& e) {
  const bool keypad = e.modifiers().testFlag(Qt::KeypadModifier);
  switch (e.key()) {
    case Qt::Key_Plus: return keypad ? std::optional(ChartKey::KeypadPlus) : std::nullopt;
    case Qt::Key_Minus: return keypad ? std::optional(ChartKey::KeypadMinus) : std::nullopt;
    case Qt::Key_Asterisk: return keypad ? std::optional(ChartKey::KeypadMultiply) : std::nullopt;
    case Qt::Key_Left: return ChartKey::Left;
    case Qt::Key_Right: return ChartKey::Right;
    case Qt::Key_Up: return ChartKey::Up;
    case Qt::Key_Down: return ChartKey::Down;
    default: return std::nullopt;
  }
}

}  // namespace

ChartWidget::ChartWidget(ChartModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  // The model takes the focus on a click itself: the first click only focuses.
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  takeTextMetrics();
  model_.setSize(width(), height());
  model_.setRepaintRequest([this] { update(); });
  update();
}

ChartWidget::~ChartWidget() { model_.setRepaintRequest(nullptr); }

void ChartWidget::takeTextMetrics() {
  const QFontMetrics fm(font());
  model_.setTextMetrics(fm.horizontalAdvance(QLatin1Char('0')), fm.height());
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  model_.prepareForPaint();
  painter_.paint(p, model_, palette().color(QPalette::WindowText));
  model_.painted();
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  model_.setSize(width(), height());
  QWidget::resizeEvent(event);
}

void ChartWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) takeTextMetrics();
  QWidget::changeEvent(event);
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
  const auto b = chartButton(event->button());
  if (!b) return;
  const QPoint pos = event->position().toPoint();
  if (model_.mousePress(*b, pos.x(), pos.y())) setFocus(Qt::MouseFocusReason);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  model_.mouseMove(pos.x(), pos.y(), event->buttons().testFlag(Qt::LeftButton));
  emit pointerMoved(pos.x(), pos.y());
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
  const auto b = chartButton(event->button());
  if (!b) return;
  const QPoint pos = event->position().toPoint();
  model_.mouseRelease(*b, pos.x(), pos.y());
}

void ChartWidget::wheelEvent(QWheelEvent* event) {
  // One step per notch (120); a negative angle is the wheel turned towards the operator.
  wheelRest_ += event->angleDelta().y();
  const QPoint pos = event->position().toPoint();
  while (wheelRest_ <= -120 || wheelRest_ >= 120) {
    const bool towards = wheelRest_ < 0;
    wheelRest_ += towards ? 120 : -120;
    model_.wheel(pos.x(), pos.y(), towards);
  }
  event->accept();
}

void ChartWidget::keyPressEvent(QKeyEvent* event) {
  const auto key = chartKey(*event);
  if (key && model_.keyPress(*key, event->modifiers().testFlag(Qt::ControlModifier))) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ChartWidget::focusInEvent(QFocusEvent* event) {
  model_.setFocused(true);
  QWidget::focusInEvent(event);
}

void ChartWidget::leaveEvent(QEvent* event) {
  emit pointerLeft();
  QWidget::leaveEvent(event);
}

void ChartWidget::focusOutEvent(QFocusEvent* event) {
  model_.setFocused(false);
  QWidget::focusOutEvent(event);
}

}  // namespace inc::gui
