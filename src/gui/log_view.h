#pragma once
// Memo1, the reading log's text view: the lines themselves, kept as the UTF-8 strings the core
// reads, and a view that lays out only the lines on screen. A text document would turn every
// line into a laid-out block (about 600 bytes and several microseconds each), so that Open of a
// day's file held the window for half a second; here Open moves in the lines the file reader
// made, and a paint draws the thirty or so lines that show. The operator still selects, copies,
// scrolls, and types into the log: what is typed becomes part of it.
#include <QAbstractScrollArea>
#include <QString>
#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace inc::gui {

class LogView final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // A place in the text: a line, and a column in the UTF-16 units of that line's text.
  struct Position {
    int line = 0, column = 0;
    auto operator<=>(const Position&) const = default;
  };

  explicit LogView(QWidget* parent = nullptr);

  // ---- the lines ----
  const std::vector<std::string>& lines() const { return lines_; }
  // Appends a line; a view that stood at the end follows it.
  void appendLine(std::string_view line);
  // Replaces every line (Open): caret to the start, nothing selected. `keepLoneEmptyLine`: a
  // single empty line is a line, although the view then looks empty.
  void setLines(std::vector<std::string> lines, bool keepLoneEmptyLine);
  void clearLines();
  // Set by appends and by every edit of the operator.
  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }
  // Every line, '\n' between two lines.
  QString toPlainText() const;

  // ---- caret, selection, clipboard ----
  Position caret() const { return caret_; }
  // Moves the caret; with `select` the selection stretches from where it was anchored.
  void setCaret(Position p, bool select = false);
  bool hasSelection() const { return anchor_ != caret_; }
  QString selectedText() const;
  void selectAll();
  void copy() const;
  void cut();
  void paste();
  // Replaces the selection (or inserts at the caret) with `text`; '\n' breaks lines.
  void insertText(const QString& text);
  // Where line `line` stands in the viewport's coordinates (it may lie outside the viewport).
  QRect lineRect(int line) const;
  // The first line at the top of the viewport.
  int firstVisibleLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int shownLineCount() const;  // an empty log still shows one (empty) line to type into
  QString lineText(int line) const;
  int lineHeight() const;
  int visibleLineCount() const;
  int columnX(const QString& text, int column) const;
  Position positionAt(const QPoint& viewportPoint) const;
  Position clamped(Position p) const;
  Position stepped(Position p, int columns) const;
  bool moveByKey(const QKeyEvent& event);
  void ensureCaretVisible();
  void updateScrollBars();
  void measureLongestLine();
  void noteLineWidth(const std::string& line);
  void edited();
  void paintSelection(QPainter& p, int line, const QString& text, int y);

  std::vector<std::string> lines_;
  bool modified_ = false;
  bool keepLoneEmptyLine_ = false;
  Position caret_, anchor_;
  int widest_ = 0;               // pixels of the widest line seen
  std::size_t longestBytes_ = 0;  // bytes of the longest line measured
};

}  // namespace inc::gui
