#include "gui/memo_log.h"

#include <QScrollBar>
#include <QTextBlock>

#include "gui/qt_text.h"

namespace inc::gui {

MemoReadingLog::MemoReadingLog(QPlainTextEdit* view) : view_(view) {
  // Undo would let Ctrl+Z remove log lines, and costs memory on every append.
  view_->setUndoRedoEnabled(false);
}

std::size_t MemoReadingLog::lineCount() const {
  const QTextDocument* doc = view_->document();
  // An empty document is an empty log, except right after loading a single empty line.
  if (doc->isEmpty() && !singleEmptyLine_) return 0;
  return static_cast<std::size_t>(doc->blockCount());
}

std::string MemoReadingLog::line(std::size_t i) const {
  const QTextBlock b = view_->document()->findBlockByNumber(static_cast<int>(i));
  return b.isValid() ? b.text().toStdString() : std::string();
}

void MemoReadingLog::append(std::string_view line) {
  const bool wasAtEnd = view_->verticalScrollBar()->value() >= view_->verticalScrollBar()->maximum();
  if (lineCount() == 0) {
    singleEmptyLine_ = false;
    view_->setPlainText(qs(line));
    endsWithBreak_ = true;
  } else {
    view_->appendPlainText(qs(line));
  }
  view_->document()->setModified(true);
  if (wasAtEnd) followTail();
}

void MemoReadingLog::clear() {
  view_->clear();
  singleEmptyLine_ = false;
  endsWithBreak_ = false;
  view_->document()->setModified(false);
}

void MemoReadingLog::replaceAll(std::vector<std::string> lines, bool endsWithBreak) {
  QString text;
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 1;
  text.reserve(static_cast<qsizetype>(total));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += QString::fromStdString(lines[i]);
  }
  view_->setPlainText(text);  // one bulk load, never appends in a loop
  singleEmptyLine_ = lines.size() == 1 && lines[0].empty();
  endsWithBreak_ = endsWithBreak;
  view_->document()->setModified(false);
}

void MemoReadingLog::markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const {
  QTextBlock b = view_->document()->findBlockByNumber(static_cast<int>(first));
  for (auto& mark : out) {
    mark = (!b.isValid() || b.length() <= 1) ? 1 : 0;  // length counts the block separator
    if (b.isValid()) b = b.next();
  }
}

bool MemoReadingLog::modified() const { return view_->document()->isModified(); }
void MemoReadingLog::setModified(bool modified) { view_->document()->setModified(modified); }

void MemoReadingLog::followTail() {
  // ensureCursorVisible can stop one step short; setting the maximum keeps following.
  QScrollBar* bar = view_->verticalScrollBar();
  bar->setValue(bar->maximum());
}

}  // namespace inc::gui
