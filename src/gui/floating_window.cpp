#include "gui/floating_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <algorithm>

#include "gui/qt_text.h"

namespace inc::gui {
namespace {
constexpr int kMargin = 3;
}  // namespace

FloatingWindow::FloatingWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormHint"));
  hide();  // until the pointer is over the chart, not with the main window
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // The whole readout, text and ground, over what lies beneath, as a translucent window is.
  auto* translucent = new QGraphicsOpacityEffect(this);
  translucent->setOpacity(kOpacity);
  setGraphicsEffect(translucent);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  // "MS Sans Serif" 8 point: 11 pixels high.
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(11);
  setFont(f);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i] = new QLabel(this);
    rows_[i]->setPalette(pal);
    rows_[i]->move(kMargin, kMargin + static_cast<int>(i) * kRowSpacing);
    rows_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  if (parent != nullptr) parent->installEventFilter(this);
  rows_[1]->setText(QStringLiteral("T1="));
  rows_[2]->setText(QStringLiteral("T2="));
  rows_[3]->setText(QStringLiteral("T3="));
  fitToContents();
}

double FloatingWindow::opacity() const {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(graphicsEffect());
  return effect != nullptr ? effect->opacity() : 1.0;
}

void FloatingWindow::moveTo(int left, int top) {
  wanted_ = parentWidget() != nullptr ? parentWidget()->mapFromGlobal(QPoint(left, top)) : QPoint(left, top);
  keepInsideParent();
}

void FloatingWindow::keepInsideParent() {
  QPoint at = wanted_;
  if (const QWidget* p = parentWidget()) {
    at.setX(std::clamp(at.x(), 0, std::max(0, p->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, p->height() - height())));
  }
  move(at);
}

void FloatingWindow::setShown(bool shown) {
  // A modal window (a message box, the colour dialog) covers the readout's use: it stays away.
  if (!shown || QApplication::activeModalWidget() != nullptr) {
    hide();
    return;
  }
  show();
  raise();  // over the chart and the window's other controls
}

bool FloatingWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parent()) {
    const bool away = e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide ||
                      e->type() == QEvent::WindowBlocked ||  // a modal window of the program opened
                      (e->type() == QEvent::WindowStateChange && parentWidget()->isMinimized());
    if (away) hide();
    if (e->type() == QEvent::Resize) keepInsideParent();
  }
  return QWidget::eventFilter(watched, e);
}

void FloatingWindow::setLineTexts(std::string_view time, std::string_view t1, std::string_view t2,
                                  std::string_view t3) {
  rows_[0]->setText(qs(time));
  rows_[1]->setText(qs(t1));
  rows_[2]->setText(qs(t2));
  rows_[3]->setText(qs(t3));
  fitToContents();
}

void FloatingWindow::setValueText(std::string_view text) {
  rows_[4]->setText(qs(text));
  fitToContents();
}

void FloatingWindow::fitToContents() {
  int w = 0;
  for (QLabel* l : rows_) {
    l->adjustSize();
    w = std::max(w, l->width());
  }
  const int lastRowBottom = rows_.back()->y() + QFontMetrics(font()).height();
  resize(w + 2 * kMargin, lastRowBottom + kMargin);
  keepInsideParent();
}

}  // namespace inc::gui
