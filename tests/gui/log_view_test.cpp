// Memo1, the reading log's text view that lays out only the lines on screen: what the operator
// does with it (select, copy, type, scroll to a line, the font), and the log behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <string>
#include <vector>

#include "gui/log_view.h"
#include "gui/memo_log.h"

namespace inc::gui {
namespace {

std::vector<std::string> numberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i) + " T1=37,5");
  return lines;
}

struct ShownView {
  LogView view;
  MemoReadingLog log{&view};
  explicit ShownView(int lines = 0) {
    view.resize(400, 200);
    if (lines) log.replaceAll(numberedLines(lines), true);
    view.show();
    view.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  QPoint at(int line, int column) const {
    const QRect r = view.lineRect(line);
    const QFontMetrics fm = view.fontMetrics();
    const QString text = QString::fromStdString(view.lines()[static_cast<std::size_t>(line)]);
    return {4 - view.horizontalScrollBar()->value() + fm.horizontalAdvance(text.left(column)), r.center().y()};
  }
};

TEST(LogViewSelection, DragSelectsAcrossLinesAndCopyTakesIt) {
  ShownView v(5);
  QTest::mousePress(v.view.viewport(), Qt::LeftButton, {}, v.at(1, 5));
  QMouseEvent move(QEvent::MouseMove, v.at(2, 4), v.view.viewport()->mapToGlobal(v.at(2, 4)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v.view.viewport(), &move);
  QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, {}, v.at(2, 4));
  EXPECT_EQ(v.view.selectedText(), QStringLiteral("1 T1=37,5\nline"));
  QTest::keySequence(&v.view, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1 T1=37,5\nline"));
}

TEST(LogViewSelection, KeysMoveAndStretchTheSelection) {
  ShownView v(5);
  v.view.setCaret({0, 0});
  QTest::keyClick(&v.view, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&v.view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(v.view.selectedText(), QStringLiteral("line 0 T1=37,5\nl"));
  QTest::keyClick(&v.view, Qt::Key_End);
  EXPECT_FALSE(v.view.hasSelection());
  EXPECT_EQ(v.view.caret(), (LogView::Position{1, 14}));
  QTest::keySequence(&v.view, QKeySequence::SelectAll);
  EXPECT_EQ(v.view.selectedText(), v.view.toPlainText());
}

TEST(LogViewEditing, TypedTextBecomesPartOfTheLog) {
  ShownView v(3);
  v.log.setModified(false);
  v.view.setCaret({1, 4});
  // Cyrillic as a keyboard layout delivers it: the key's text, no Latin key code.
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ёж"));
  QApplication::sendEvent(&v.view, &typed);
  QTest::keyClick(&v.view, Qt::Key_Return);
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  QTest::keyClick(&v.view, Qt::Key_Return);
  QTest::keyClick(&v.view, Qt::Key_Delete);
  EXPECT_EQ(v.log.lineCount(), 4u);
  EXPECT_EQ(v.log.line(1), "lineёж");
  EXPECT_EQ(v.log.line(2), "1 T1=37,5");
  EXPECT_EQ(v.log.line(3), "line 2 T1=37,5");
  EXPECT_TRUE(v.log.modified());
}

TEST(LogViewEditing, CutAndPasteOfSeveralLines) {
  ShownView v(4);
  v.view.setCaret({1, 0});
  v.view.setCaret({3, 0}, true);
  QTest::keySequence(&v.view, QKeySequence::Cut);
  EXPECT_EQ(v.log.lineCount(), 2u);
  EXPECT_EQ(v.log.line(1), "line 3 T1=37,5");
  QApplication::clipboard()->setText(QStringLiteral("a\r\nb\r\n"));
  QTest::keySequence(&v.view, QKeySequence::Paste);
  EXPECT_EQ(v.log.lineCount(), 4u);
  EXPECT_EQ(v.log.line(1), "a");
  EXPECT_EQ(v.log.line(2), "b");
  EXPECT_EQ(v.log.line(3), "line 3 T1=37,5");
}

// An empty log takes typing as its first line; erasing every character empties it again,
// except for an opened file of one empty line, which stays a log of one line.
TEST(LogViewEditing, EmptyLogAndLoneEmptyLine) {
  ShownView v;
  QTest::keyClicks(&v.view, QStringLiteral("ab"));
  EXPECT_EQ(v.log.lineCount(), 1u);
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  EXPECT_EQ(v.log.lineCount(), 0u);
  v.log.replaceAll({""}, false);
  EXPECT_EQ(v.log.lineCount(), 1u);
  QTest::keyClick(&v.view, Qt::Key_Delete);
  EXPECT_EQ(v.log.lineCount(), 1u);
  v.log.append("x");
  EXPECT_EQ(v.log.lineCount(), 2u);
}

TEST(LogViewScrolling, AppendsFollowTheTailOnlyFromTheEnd) {
  ShownView v(100);
  QScrollBar* bar = v.view.verticalScrollBar();
  bar->setValue(bar->maximum());
  v.log.append("newest");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(v.view.lineRect(100).intersects(v.view.viewport()->rect()));
  bar->setValue(10);
  v.log.append("newer still");
  EXPECT_EQ(bar->value(), 10);
}

// A 100,000-line log: any line can be brought into view and is drawn there, and a click on it
// puts the caret on that line.
TEST(LogViewScrolling, CaretToALineDeepInALongLog) {
  ShownView v(100000);
  v.view.setCaret({76543, 2});
  const QRect r = v.view.lineRect(76543);
  ASSERT_TRUE(v.view.viewport()->rect().contains(r.center()));
  const QImage shot = v.view.viewport()->grab().toImage();
  bool inked = false;
  for (int x = 0; x < shot.width() && !inked; ++x) inked = shot.pixelColor(x, r.center().y()).lightness() < 128;
  EXPECT_TRUE(inked);
  QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, v.at(76543, 5));
  EXPECT_EQ(v.view.caret(), (LogView::Position{76543, 5}));
}

TEST(LogViewFont, LinesFollowTheFont) {
  ShownView v(10);
  QFont f = v.view.font();
  f.setPointSize(24);
  v.view.setFont(f);
  EXPECT_EQ(v.view.lineRect(1).height(), QFontMetrics(f).lineSpacing());
  EXPECT_EQ(v.view.lineRect(2).top() - v.view.lineRect(1).top(), QFontMetrics(f).lineSpacing());
}

// The log as the core sees it through the view: lines, empty marks, Open and Clear.
TEST(MemoReadingLog, LinesEmptyMarksOpenAndClear) {
  ShownView v;
  v.log.append("a");
  v.log.append("");
  v.log.append("c");
  EXPECT_TRUE(v.log.endsWithBreak());
  EXPECT_TRUE(v.log.modified());
  std::array<std::uint8_t, 4> marks{};
  v.log.markEmptyLines(0, marks);
  EXPECT_EQ(marks, (std::array<std::uint8_t, 4>{0, 1, 0, 1}));
  std::string out = "old";
  v.log.copyLine(7, out);
  EXPECT_EQ(out, "");
  v.log.replaceAll({"x", "y"}, false);
  EXPECT_FALSE(v.log.modified());
  EXPECT_FALSE(v.log.endsWithBreak());
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("x\ny"));
  v.log.clear();
  EXPECT_EQ(v.log.lineCount(), 0u);
  EXPECT_FALSE(v.log.modified());
}

}  // namespace
}  // namespace inc::gui
