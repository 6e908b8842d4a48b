/*
 * Shows and edits a text kept as a vector of UTF-8 lines, painting just the lines that fall inside
 * the viewport. The vertical scroll bar counts lines and the horizontal one pixels, so their
 * values turn directly into the first line drawn and the text's left offset. Keys and the mouse
 * move a caret and an anchor, and the text between the two is the selection. Typing, pasting and
 * deleting all go through insertText, which replaces the selection and ends in edited. Code that
 * changes the lines must then call updateScrollBars before it scrolls, because a scroll bar cuts
 * any value to its current range.
 */
#include "gui/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace inc::gui {
namespace {

constexpr int kMargin = 4;  // around the text, as a text document keeps it

// Lines are stored in UTF-8, but columns count the QChars of the converted text: "Да" takes 4
// bytes and 2 columns. Byte sizes must not be used as columns.
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Sets where a double click stops: in "12.5" the point is no word character, so "12" and "5" are
// selected separately.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  // The bar's unit is a line, not a pixel, so one step scrolls one line.
  verticalScrollBar()->setSingleStep(1);
  updateScrollBars();
}

// ---- the lines -----------------------------------------------------------------------------

int LogView::shownLineCount() const { return std::max(1, static_cast<int>(lines_.size())); }

QString LogView::lineText(int line) const {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return {};
  return fromUtf8(lines_[static_cast<std::size_t>(line)]);
}

void LogView::appendLine(std::string_view line) {
  QScrollBar* bar = verticalScrollBar();
  // Read before the new line enlarges the range; afterwards the old value would no longer be the
  // maximum. The view follows new lines only when it already stood at the end, so someone reading
  // further up is not pulled away.
  const bool atEnd = bar->value() >= bar->maximum();
  lines_.emplace_back(line);
  keepLoneEmptyLine_ = false;
  modified_ = true;
  noteLineWidth(lines_.back());
  updateScrollBars();
  if (atEnd) bar->setValue(bar->maximum());
  // Only a new line that lands inside the viewport changes what is drawn.
  if (static_cast<int>(lines_.size()) - 1 < firstVisibleLine() + visibleLineCount() + 1) viewport()->update();
}

// Replaces the whole text and returns caret and view to the start. modified_ is left as it was,
// unlike in clearLines, which resets it.
void LogView::setLines(std::vector<std::string> lines, bool keepLoneEmptyLine) {
  lines_ = std::move(lines);
  keepLoneEmptyLine_ = keepLoneEmptyLine;
  caret_ = anchor_ = {};
  measureLongestLine();
  updateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

void LogView::clearLines() {
  lines_.clear();
  keepLoneEmptyLine_ = false;
  modified_ = false;
  caret_ = anchor_ = {};
  widest_ = 0;
  longestBytes_ = 0;
  updateScrollBars();
  viewport()->update();
}

// Line breaks go between lines only: two lines give one '\n' and none at the end.
QString LogView::toPlainText() const {
  QString text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += fromUtf8(lines_[i]);
  }
  return text;
}

// ---- widths and scroll bars ----------------------------------------------------------------

int LogView::lineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

// Whole lines only, and at least one: a viewport 104 pixels high with 16-pixel lines gives (104 -
// 4) / 16 = 6. A seventh line may still be painted in part.
int LogView::visibleLineCount() const { return std::max(1, (viewport()->height() - kMargin) / lineHeight()); }

int LogView::firstVisibleLine() const { return verticalScrollBar()->value(); }

// The x is in viewport coordinates, so it shifts with horizontal scrolling; add the bar's value to
// get a place in the text.
int LogView::columnX(const QString& text, int column) const {
  return kMargin - horizontalScrollBar()->value() + fontMetrics().horizontalAdvance(text.left(column));
}

// Measuring every line would cost as much as the text document did; the line with the most
// bytes stands for the widest, and the paint widens the range for any line it finds wider.
void LogView::measureLongestLine() {
  longestBytes_ = 0;
  const std::string* longest = nullptr;
  for (const std::string& l : lines_) {
    // The null test picks the first line even when it is empty, since 0 bytes is not more than 0.
    if (l.size() > longestBytes_ || longest == nullptr) {
      longestBytes_ = l.size();
      longest = &l;
    }
  }
  widest_ = longest ? fontMetrics().horizontalAdvance(fromUtf8(*longest)) : 0;
}

void LogView::noteLineWidth(const std::string& line) {
  // Only a line with more bytes than the record is measured, which keeps appending cheap. widest_
  // never shrinks here; it is taken afresh when the lines are replaced, cleared or the font
  // changes.
  if (line.size() <= longestBytes_) return;
  longestBytes_ = line.size();
  widest_ = std::max(widest_, fontMetrics().horizontalAdvance(fromUtf8(line)));
}

void LogView::updateScrollBars() {
  const int shown = visibleLineCount();
  verticalScrollBar()->setPageStep(shown);
  // The largest value puts the last line at the bottom: 100 lines with 20 shown give a range of 0
  // to 80.
  verticalScrollBar()->setRange(0, std::max(0, shownLineCount() - shown));
  const int width = viewport()->width();
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  horizontalScrollBar()->setRange(0, std::max(0, widest_ + 2 * kMargin + 1 - width));
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void LogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Widths are in pixels of the old font, so the longest line has to be measured again before
    // the ranges are set.
    measureLongestLine();
    updateScrollBars();
    viewport()->update();
  }
}

// ---- painting ------------------------------------------------------------------------------

QRect LogView::lineRect(int line) const {
  const int y = kMargin + (line - firstVisibleLine()) * lineHeight();
  return {0, y, viewport()->width(), lineHeight()};
}

void LogView::paintSelection(QPainter& p, int line, const QString& text, int y) {
  // The caret may lie before or after the anchor, depending on which way the selection was made.
  const Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  if (line < from.line || line > to.line || from == to) return;
  // Only the first and last selected lines are cut at a column; those between are highlighted over
  // their full text.
  const int c0 = line == from.line ? from.column : 0;
  const int c1 = line == to.line ? to.column : static_cast<int>(text.size());
  const int x0 = columnX(text, c0);
  int x1 = columnX(text, c1);
  if (line != to.line) x1 += fontMetrics().horizontalAdvance(QLatin1Char(' '));  // the line break
  const QRect r(x0, y, x1 - x0, lineHeight());
  p.fillRect(r, palette().brush(QPalette::Highlight));
  p.save();
  // The whole line is drawn again from the same x, clipped to the highlight. The letters therefore
  // fall exactly on those already painted, and only their colour changes.
  p.setClipRect(r);
  p.setPen(palette().color(QPalette::HighlightedText));
  p.drawText(kMargin - horizontalScrollBar()->value(), y + fontMetrics().ascent(), text);
  p.restore();
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::Text));
  const QFontMetrics fm = fontMetrics();
  const int lh = lineHeight(), height = viewport()->height();
  const int xText = kMargin - horizontalScrollBar()->value();
  const int count = static_cast<int>(lines_.size());
  bool wider = false;
  for (int i = firstVisibleLine(), y = kMargin; i < count && y < height; ++i, y += lh) {
    const QString text = lineText(i);
    p.drawText(xText, y + fm.ascent(), text);
    paintSelection(p, i, text, y);
    const int w = fm.horizontalAdvance(text);
    // The byte count only estimates which line is widest, so the width found here corrects it.
    if (w > widest_) widest_ = w, wider = true;
  }
  if (hasFocus() && caret_.line >= firstVisibleLine()) {
    const QRect line = lineRect(caret_.line);
    if (line.top() < height) p.fillRect(columnX(lineText(caret_.line), caret_.column), line.top(), 1, lh, p.pen().color());
  }
  // Not from inside the paint: a new range can scroll, which asks for another paint.
  if (wider) QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

void LogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// ---- caret and selection -------------------------------------------------------------------

LogView::Position LogView::clamped(Position p) const {
  p.line = std::clamp(p.line, 0, shownLineCount() - 1);
  p.column = std::clamp(p.column, 0, static_cast<int>(lineText(p.line).size()));
  return p;
}

// The caret moves and, unless the selection is being extended, the anchor moves with it, which
// drops the selection. Callers may pass a position outside the text; it is clamped here.
void LogView::setCaret(Position p, bool select) {
  caret_ = clamped(p);
  if (!select) anchor_ = caret_;
  ensureCaretVisible();
  viewport()->update();
}

void LogView::ensureCaretVisible() {
  QScrollBar* v = verticalScrollBar();
  const int shown = visibleLineCount();
  if (caret_.line < v->value()) v->setValue(caret_.line);
  else if (caret_.line >= v->value() + shown) v->setValue(caret_.line - shown + 1);
  QScrollBar* h = horizontalScrollBar();
  // Adding the scroll value back gives the caret's x within the text, which can be compared with
  // the scroll range.
  const int x = columnX(lineText(caret_.line), caret_.column) + h->value();
  const int width = viewport()->width();
  if (x - kMargin < h->value()) h->setValue(std::max(0, x - kMargin));
  else if (x + kMargin > h->value() + width) h->setValue(x + kMargin - width);
}

LogView::Position LogView::positionAt(const QPoint& point) const {
  Position p;
  p.line = std::clamp(firstVisibleLine() + (point.y() - kMargin) / lineHeight(), 0, shownLineCount() - 1);
  // A point above the text gives the line before the first visible one, so dragging upwards makes
  // setCaret scroll back a line at a time. A point below the viewport likewise gives a line
  // further down.
  if (point.y() < kMargin) p.line = std::max(0, firstVisibleLine() - 1);
  const QString text = lineText(p.line);
  // The column whose left edge lies nearest to the point: the edges only grow to the right.
  int lo = 0, hi = static_cast<int>(text.size());
  // Binary search for the last column whose left edge is not right of the point, so a long line
  // needs few measurements.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (columnX(text, mid + 1) <= point.x()) lo = mid + 1;
    else hi = mid;
  }
  // Takes the next edge if it is nearer: with edges at 4, 12 and 20, x = 17 first gives column 1,
  // then column 2, as 5 pixels is more than 3.
  if (lo < text.size() && point.x() - columnX(text, lo) > columnX(text, lo + 1) - point.x()) ++lo;
  p.column = lo;
  return p;
}

// Moves one place back or forward; only the sign of columns counts. A line break is one place, so
// stepping back from column 0 lands at the end of the line above. At either end of the text the
// position comes back unchanged.
LogView::Position LogView::stepped(Position p, int columns) const {
  if (columns < 0) {
    if (p.column > 0) return {p.line, p.column - 1};
    if (p.line > 0) return {p.line - 1, static_cast<int>(lineText(p.line - 1).size())};
  } else {
    if (p.column < lineText(p.line).size()) return {p.line, p.column + 1};
    if (p.line + 1 < shownLineCount()) return {p.line + 1, 0};
  }
  return p;
}

QString LogView::selectedText() const {
  const Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  QString text;
  for (int i = from.line; i <= to.line; ++i) {
    const QString line = lineText(i);
    const int c0 = i == from.line ? from.column : 0;
    const int c1 = i == to.line ? to.column : static_cast<int>(line.size());
    text += line.mid(c0, c1 - c0);
    if (i != to.line) text += QLatin1Char('\n');
  }
  return text;
}

void LogView::selectAll() {
  // Set directly rather than through setCaret, which would scroll the view to the end of the text.
  anchor_ = {};
  const int last = shownLineCount() - 1;
  caret_ = {last, static_cast<int>(lineText(last).size())};
  viewport()->update();
}

void LogView::copy() const {
  // Without a selection the clipboard keeps what it holds.
  if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

void LogView::cut() {
  if (!hasSelection()) return;
  copy();
  insertText(QString());
}

void LogView::paste() {
  QString text = QApplication::clipboard()->text();
  // The pair must be replaced first; otherwise "\r\n" would turn into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (!text.isEmpty()) insertText(text);
}

// ---- editing -------------------------------------------------------------------------------

void LogView::insertText(const QString& text) {
  if (lines_.empty()) lines_.emplace_back();  // typing into an empty log makes its first line
  // These are copies, so they keep the old selection while caret_ is changed in the loop below.
  const Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  const QString prefix = lineText(from.line).left(from.column);
  const QString suffix = lineText(to.line).mid(to.column);
  // Splitting an empty text still gives one empty part, so deleting is the same path: prefix and
  // suffix are joined into one line.
  const QStringList parts = text.split(QLatin1Char('\n'));
  std::vector<std::string> replaced;
  replaced.reserve(static_cast<std::size_t>(parts.size()));
  for (qsizetype k = 0; k < parts.size(); ++k) {
    QString line = parts[k];
    if (k == 0) line.prepend(prefix);
    if (k == parts.size() - 1) {
      // Taken before the suffix is added, so the caret lands right after the inserted text.
      // Inserting "x\ny" between the letters of "ab" gives "ax" and "yb", with the caret at column
      // 1 of the second line.
      caret_ = {from.line + static_cast<int>(k), static_cast<int>(line.size())};
      line += suffix;
    }
    replaced.push_back(line.toStdString());
  }
  const auto at = lines_.begin() + from.line;
  const std::size_t common = std::min<std::size_t>(replaced.size(), static_cast<std::size_t>(to.line - from.line + 1));
  std::move(replaced.begin(), replaced.begin() + static_cast<long>(common), at);
  if (common < replaced.size()) {
    lines_.insert(at + static_cast<long>(common), std::make_move_iterator(replaced.begin() + static_cast<long>(common)),
                  std::make_move_iterator(replaced.end()));
  } else {
    lines_.erase(at + static_cast<long>(common), lines_.begin() + to.line + 1);
  }
  // These are exactly the lines just written, from the first one touched to the caret's.
  for (int i = from.line; i <= caret_.line; ++i) noteLineWidth(lines_[static_cast<std::size_t>(i)]);
  anchor_ = caret_;
  edited();
}

void LogView::edited() {
  // An operator who deleted every character left an empty log, not a log of one empty line.
  if (lines_.size() == 1 && lines_[0].empty() && !keepLoneEmptyLine_) lines_.clear();
  modified_ = true;
  // The range must be updated before the caret is scrolled to, or a caret on a new last line would
  // stay out of reach.
  updateScrollBars();
  ensureCaretVisible();
  viewport()->update();
}

// ---- keys and mouse ------------------------------------------------------------------------

bool LogView::moveByKey(const QKeyEvent& e) {
  // Pairs the plain and the selecting key sequence of one movement, so both share the same case
  // below.
  struct Move {
    QKeySequence::StandardKey move, select;
    int kind;
  };
  enum { kCharBack, kCharOn, kLineUp, kLineDown, kLineStart, kLineEnd, kDocStart, kDocEnd, kPageUp, kPageDown };
  static const Move kMoves[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, kCharBack},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, kCharOn},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, kLineUp},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, kLineDown},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, kLineStart},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, kLineEnd},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, kDocStart},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, kDocEnd},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, kPageUp},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, kPageDown},
  };
  for (const Move& m : kMoves) {
    const bool select = e.matches(m.select);
    if (!select && !e.matches(m.move)) continue;
    Position p = caret_;
    const int page = visibleLineCount();
    switch (m.kind) {
      case kCharBack: p = stepped(p, -1); break;
      case kCharOn: p = stepped(p, 1); break;
      case kLineUp: p.line -= 1; break;
      case kLineDown: p.line += 1; break;
      case kLineStart: p.column = 0; break;
      case kLineEnd: p.column = static_cast<int>(lineText(p.line).size()); break;
      case kDocStart: p = {}; break;
      // The column is larger than any line's length, so clamping turns it into the end of the last
      // line.
      case kDocEnd: p = {shownLineCount() - 1, 1 << 30}; break;
      case kPageUp: p.line -= page; break;
      case kPageDown: p.line += page; break;
    }
    setCaret(p, select);
    return true;
  }
  return false;
}

void LogView::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) copy();
  else if (e->matches(QKeySequence::Cut)) cut();
  else if (e->matches(QKeySequence::Paste)) paste();
  else if (e->matches(QKeySequence::SelectAll)) selectAll();
  else if (moveByKey(*e)) {
  } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    insertText(QStringLiteral("\n"));
  } else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
    // With nothing selected, the neighbouring character is selected first and then removed like
    // any selection. At column 0 Backspace selects the line break and so joins two lines. At the
    // edge of the text the step goes nowhere, the selection stays empty and modified_ is not
    // touched.
    if (!hasSelection()) anchor_ = stepped(caret_, e->key() == Qt::Key_Delete ? 1 : -1);
    if (hasSelection()) insertText(QString());
  } else if (!e->text().isEmpty() && e->text().front().isPrint()) {
    insertText(e->text());
  } else {
    // Keys without a use here go to the base class, and the return skips accept() so that its
    // decision on the event stands.
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  e->accept();
}

void LogView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // With Shift the anchor stays, so the click extends the selection to the clicked place.
  setCaret(positionAt(e->position().toPoint()), e->modifiers().testFlag(Qt::ShiftModifier));
}

void LogView::mouseMoveEvent(QMouseEvent* e) {
  // The anchor stays where the button went down, and the caret follows the pointer.
  if (e->buttons().testFlag(Qt::LeftButton)) setCaret(positionAt(e->position().toPoint()), true);
}

void LogView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const Position at = positionAt(e->position().toPoint());
  const QString text = lineText(at.line);
  // Both ends grow outwards from the clicked column. With no word character on either side they
  // stay equal, and nothing is selected.
  int begin = at.column, end = at.column;
  while (begin > 0 && isWordChar(text[begin - 1])) --begin;
  while (end < text.size() && isWordChar(text[end])) ++end;
  anchor_ = {at.line, begin};
  caret_ = {at.line, end};
  viewport()->update();
}

void LogView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  // Taken once: exec() blocks until the menu closes, and the items are enabled by the state at its
  // opening.
  const bool selected = hasSelection();
  auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot) {
    QAction* a = menu.addAction(text, this, slot);
    a->setShortcut(key);
    a->setEnabled(enabled);
  };
  add(QStringLiteral("Вырезать"), QKeySequence::Cut, selected, [this] { cut(); });
  add(QStringLiteral("Копировать"), QKeySequence::Copy, selected, [this] { copy(); });
  add(QStringLiteral("Вставить"), QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(),
      [this] { paste(); });
  // Unlike cutting, this leaves the clipboard alone.
  add(QStringLiteral("Удалить"), QKeySequence::Delete, selected, [this] { insertText(QString()); });
  menu.addSeparator();
  add(QStringLiteral("Выделить всё"), QKeySequence::SelectAll, true, [this] { selectAll(); });
  menu.exec(e->globalPos());
}

}  // namespace inc::gui
