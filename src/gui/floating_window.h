#pragma once
// TFormHint: the floating readout that follows the pointer over the chart. Black, drawn at
// opacity 153 of 255, five rows of white text 16 pixels apart: the time, T1, T2 and T3 of the
// reading under the pointer and the Y value at the pointer. It never takes the focus and lets
// every click, wheel step and movement through to what lies beneath (the chart).
//
// It is a child of the main window, drawn on that window's own surface, not a window of its
// own: whatever the window manager does, it can never come up over another program's window
// that lies over the chart. It stays inside the main window, and keeps out of the way of the
// rest: hidden when the pointer leaves the chart, while one of the program's modal windows is
// open, and when the main window is hidden, minimised or loses the focus to another window.
#include <QLabel>
#include <QWidget>
#include <array>

#include "core/graph/graph_ports.h"

namespace inc::gui {

class FloatingWindow final : public QWidget, public FloatingWindowPort {
  Q_OBJECT
 public:
  static constexpr int kRowSpacing = 16;
  static constexpr double kOpacity = 153.0 / 255.0;

  explicit FloatingWindow(QWidget* parent = nullptr);

  // Rows top to bottom: Label4 (time), Label1 (T1), Label2 (T2), Label3 (T3), Label5 (value).
  QLabel* row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
  double opacity() const;

  // FloatingWindowPort
  void setLineTexts(std::string_view time, std::string_view t1, std::string_view t2,
                    std::string_view t3) override;
  void setValueText(std::string_view text) override;
  // A point on the screen; inside the main window, the readout is kept whole within it.
  void moveTo(int left, int top) override;
  void setShown(bool shown) override;
  int windowHeight() const override { return height(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitToContents();
  void keepInsideParent();

  std::array<QLabel*, 5> rows_{};
  QPoint wanted_;  // where moveTo asked for, in the parent's coordinates
};

}  // namespace inc::gui
