#pragma once
// Small widgets of the main window: a label that reports clicks, the connection lamp, and the
// notice strip that carries the balloons while there is no tray icon.
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace inc::gui {

// A widget with its object name (the control's name, which tests and style sheets find).
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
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
// itself after the balloon's seconds. A newer balloon replaces the one shown.
class NoticeBar final : public QWidget {
  Q_OBJECT
 public:
  explicit NoticeBar(QWidget* parent = nullptr);
  void showNotice(const QString& title, const QString& text, int seconds);
  QString title() const { return title_->text(); }
  QString text() const { return text_->text(); }

 private:
  QLabel* icon_;
  QLabel* title_;
  QLabel* text_;
  QTimer hideTimer_;
};

}  // namespace inc::gui
