#include "gui/floating_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>

#include "gui/qt_text.h"

namespace inc::gui {
namespace {
constexpr int kMargin = 3;
}  // namespace

FloatingWindow::FloatingWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setWindowOpacity(kOpacity);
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
  }
  if (parent != nullptr) parent->installEventFilter(this);
  rows_[1]->setText(QStringLiteral("T1="));
  rows_[2]->setText(QStringLiteral("T2="));
  rows_[3]->setText(QStringLiteral("T3="));
  fitToContents();
}

void FloatingWindow::setShown(bool shown) {
  // A modal window (a message box, the colour dialog) covers the readout's use: it stays away.
  if (!shown || QApplication::activeModalWidget() != nullptr) {
    hide();
    return;
  }
  // Qt makes it transient for the main window as it is first shown: no flag here may take it
  // out of the window manager's hands (above all other programs, as a tooltip).
  show();
  raise();  // the window manager may have raised the main window over it meanwhile
}

bool FloatingWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parent()) {
    const bool away = e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide ||
                      (e->type() == QEvent::WindowStateChange && parentWidget()->isMinimized());
    if (away) hide();
  }
  return QWidget::eventFilter(watched, e);
}

bool FloatingWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowBlocked) hide();  // a modal window of the program opened
  return QWidget::event(e);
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
}

}  // namespace inc::gui
