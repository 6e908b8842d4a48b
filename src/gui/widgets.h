#pragma once
// Small widgets of the main window: a label that reports clicks, the connection lamp, and the
// notice strip that carries the balloons while there is no tray icon.
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "core/config/window_place.h"

namespace inc::gui {

// The areas of the screens there are now that windows may take (without panels).
std::vector<ScreenRect> availableScreenRects();

// A widget with its object name (the control's name, which tests and style sheets find).
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A hint (tooltip) that wraps at a readable width instead of running across the screen and over
// the rows below: Qt wraps a hint given as rich text. Blanks and line breaks stay as written.
inline QString wrappedHint(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

class ClickableLabel final : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A label whose text is cut to the width the layout gives it instead of widening the window or
// squeezing its neighbours: cut at the end or in the middle, with a tail that may be kept whole
// (the part from the last `keptTail` marker on). A cut text's full form is the tooltip, with the
// label's own hint under it.
class ElidedLabel final : public QLabel {
  Q_OBJECT
 public:
  ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);

  void setFullText(const QString& text, const QString& hint = {});
  QString fullText() const { return full_; }
  bool isElided() const { return text() != full_; }
  void setKeptTail(const QString& marker) { keptTail_ = marker; }
  // The width the label asks for at most (0: its whole text); a longer text is cut to it.
  void setPreferredMaximumWidth(int px);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString full_;
  QString hint_;
  QString keptTail_;
  Qt::TextElideMode mode_;
  int preferredMax_ = 0;
};

// ComLed1: a round green lamp, lit while the serial port is open.
class ConnectionLamp final : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectionLamp(QWidget* parent = nullptr);
  bool isLit() const { return lit_; }
  void setLit(bool lit);
  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool lit_ = false;
};

// A balloon shown inside the window: a warning strip with the title and the text that hides
// itself after the balloon's seconds. A newer balloon replaces the one shown. It lies over the
// top of its anchor (a sibling), as wide as the anchor, so that nothing moves when it comes and
// goes.
class NoticeBar final : public QWidget {
  Q_OBJECT
 public:
  explicit NoticeBar(QWidget* parent = nullptr);
  void showNotice(const QString& title, const QString& text, int seconds);
  QString title() const { return title_->text(); }
  QString text() const { return text_->text(); }
  void overlay(QWidget* anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QLabel* icon_;
  QLabel* title_;
  QLabel* text_;
  QTimer hideTimer_;
  QPointer<QWidget> anchor_;
};

}  // namespace inc::gui
