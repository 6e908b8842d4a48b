/*
 * Lists the usable screen areas and gives the main window's small widgets their painting, text
 * fitting and placement. ElidedLabel keeps the full text apart from the text QLabel shows: new
 * text and resizes both lead to fit(), which cuts the text again from the full form. NoticeBar
 * takes its geometry from its anchor, not from a layout: place() runs before a notice is shown
 * and, through the event filter, when the anchor moves or resizes.
 */
#include "gui/widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace inc::gui {

std::vector<ScreenRect> availableScreenRects() {
  std::vector<ScreenRect> rects;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect r = s->availableGeometry();
    // Desktop coordinates: a screen left of or above the primary one has a negative x or y.
    rects.push_back({r.x(), r.y(), r.width(), r.height()});
  }
  return rects;
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the label that was pressed even if the pointer has left it, so letting
  // go outside cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), mode_(mode) {
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text, const QString& hint) {
  // A null text equals the initial full_, so it is let through to reach fit().
  if (text == full_ && hint == hint_ && !text.isNull()) return;
  full_ = text;
  hint_ = hint;
  updateGeometry();
  // Needed even after updateGeometry(): if the width stays the same, no resizeEvent() follows.
  fit();
}

void ElidedLabel::setPreferredMaximumWidth(int px) {
  if (px == preferredMax_) return;
  preferredMax_ = px;
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(full_);
  // Measured on full_, not on the shown text, or a cut label could never ask for its width back. A
  // 300 px text with a maximum of 200 asks for 200, with 0 for 300.
  const int w = preferredMax_ > 0 ? std::min(textWidth, preferredMax_) : textWidth;
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void ElidedLabel::fit() {
  const QFontMetrics fm = fontMetrics();
  const int room = contentsRect().width() - 2 * margin();
  QString shown = full_;
  // Blank text (the readout's initial caption) stays as it is.
  if (fm.horizontalAdvance(full_) > room && !full_.trimmed().isEmpty()) {
    // A marker set by setKeptTail() takes effect here, at the next fit().
    const qsizetype tailAt = keptTail_.isEmpty() ? -1 : full_.lastIndexOf(keptTail_);
    const QString tail = tailAt < 0 ? QString() : full_.mid(tailAt);
    const QString head = tailAt < 0 ? full_ : full_.left(tailAt);
    // With 100 px of room and a 30 px tail the head gets 70; a tail wider than the room leaves it
    // 0, not a negative width.
    shown = fm.elidedText(head, mode_, std::max(0, room - fm.horizontalAdvance(tail))) + tail;
  }
  setText(shown);
  if (shown == full_) {
    setToolTip(hint_);
  } else {
    setToolTip(hint_.isEmpty() ? full_ : full_ + QLatin1Char('\n') + hint_);
  }
}

ConnectionLamp::ConnectionLamp(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

void ConnectionLamp::setLit(bool lit) {
  if (lit_ == lit) return;
  lit_ = lit;
  update();
}

void ConnectionLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
  // For the 18 px lamp r is 14 px wide, so the highlight sits 2.8 px up and left of the centre.
  QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.5);
  g.setColorAt(0, lit_ ? QColor(190, 255, 190) : QColor(90, 120, 90));
  g.setColorAt(1, lit_ ? QColor(0, 200, 0) : QColor(20, 60, 20));
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(g);
  p.drawEllipse(r);
}

NoticeBar::NoticeBar(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), title_(new QLabel(this)), text_(new QLabel(this)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(255, 244, 190));
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  text_->setWordWrap(true);
  auto* close = new QToolButton(this);
  close->setAutoRaise(true);
  close->setText(QStringLiteral("×"));
  connect(close, &QToolButton::clicked, this, &QWidget::hide);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 3, 3);
  row->addWidget(icon_, 0, Qt::AlignTop);
  row->addWidget(title_, 0, Qt::AlignTop);
  row->addWidget(text_, 1);
  row->addWidget(close, 0, Qt::AlignTop);

  hideTimer_.setSingleShot(true);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
  // Explicitly hidden, so that showing the parent does not show an empty strip.
  hide();
}

void NoticeBar::overlay(QWidget* anchor) {
  anchor_ = anchor;
  anchor->installEventFilter(this);  // follows the anchor's place and width
}

void NoticeBar::showNotice(const QString& title, const QString& text, int seconds) {
  title_->setText(title);
  text_->setText(text);
  place();
  show();
  raise();
  // Restarting the timer gives a newer notice its full time; 0 seconds or less counts as one.
  hideTimer_.start(std::max(1, seconds) * 1000);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == anchor_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
  return QWidget::eventFilter(watched, event);
}

void NoticeBar::place() {
  if (anchor_ == nullptr) return;
  const int w = anchor_->width();
  // The anchor's x and y are in its parent's coordinates, so both must share a parent. The wrapped
  // text makes the height depend on the width.
  setGeometry(anchor_->x(), anchor_->y(), w, hasHeightForWidth() ? heightForWidth(w) : sizeHint().height());
}

}  // namespace inc::gui
