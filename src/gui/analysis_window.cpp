/*
 * Shows the text of one analysis at a time and lets the operator pick another, copy the whole text
 * or change the font. The constructor lays out the window, builds the menus, applies the stored
 * font and then runs the analysis it was given. Later runs replace the memo's text, while a font
 * change is also written to the file at iniPath_.
 */
#include "gui/analysis_window.h"

#include <QStatusBar>
#include <QVBoxLayout>

#include "core/analysis/output_analysis.h"
#include "core/config/settings.h"
#include "gui/qt_text.h"

namespace inc::gui {

AnalysisWindow::AnalysisWindow(Station& station, char code, std::filesystem::path iniPath, QtDialogs& dialogs,
                               QWidget* parent)
    : QDialog(parent),
      station_(station),
      iniPath_(std::move(iniPath)),
      dialogs_(dialogs),
      menuBar_(new QMenuBar(this)),
      memo_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("Данные"));
  resize(543, 455);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* status = new QStatusBar(this);  // StatusBar1: never shows anything
  status->setSizeGripEnabled(true);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // A QDialog has no menu bar of its own; the layout keeps this one above the memo.
  col->setMenuBar(menuBar_);
  col->addWidget(memo_, 1);
  col->addWidget(status);
  buildMenu();

  // The font as stored, or the window's own where nothing is stored.
  const FontSettings stored = loadSettings(iniPath_).Font;
  memo_->setFont(withTypeface(memo_->font(), qs(stored.NameLog), stored.SizeLog));
  RunAnalysis(code);
}

// Each analysis action holds its own copy of the kind's code, since its lambda runs long after the
// loop has ended.
void AnalysisWindow::buildMenu() {
  QMenu* analysis = menuBar_->addMenu(QStringLiteral("Анализ"));
  // N2Click ... N8Click, in the analyses' order.
  for (const AnalysisKind& kind : analysisKinds())
    connect(analysis->addAction(QString::fromUtf8(kind.windowMenuCaption)), &QAction::triggered, this,
            [this, code = kind.code] { chooseAnalysis(code); });
  analysis->addSeparator();
  connect(analysis->addAction(QStringLiteral("Выход")), &QAction::triggered, this, &QDialog::close);

  QMenu* edit = menuBar_->addMenu(QStringLiteral("Правка"));
  connect(edit->addAction(QStringLiteral("Копировать все")), &QAction::triggered, this,
          [this] { N12Click(); });
  edit->addSeparator();
  connect(edit->addAction(QStringLiteral("Шрифт")), &QAction::triggered, this, [this] { N13Click(); });
}

void AnalysisWindow::RunAnalysis(char code) {
  const auto text = station_.analyseOutput(code);
  // Without a result the memo keeps the text it had. Returning here, before updates are switched
  // off, also means the memo cannot be left unpainted.
  if (!text) return;
  memo_->setUpdatesEnabled(false);  // one repaint however many events
  memo_->setPlainText(qs(*text));
  memo_->setUpdatesEnabled(true);
}

void AnalysisWindow::N12Click() {
  memo_->selectAll();
  // The text view keeps lines apart by LF; the clipboard gets the CR LF lines of the program's
  // texts, as the column copies do.
  dialogs_.setText(memo_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString());
}

void AnalysisWindow::N13Click() {
  const auto chosen = dialogs_.chooseFont(memo_->font());
  if (!chosen) return;
  // Only the family and point size are passed on, so a bold or italic style picked in the dialog
  // is not carried over.
  const QFont f = withTypeface(memo_->font(), chosen->family(), chosen->pointSize());
  memo_->setFont(f);
  // The memo already has the new font: a failed save is reported, but the font stays for as long
  // as this window lives.
  if (const Status saved = saveAnalysisFont(iniPath_, f.family().toStdString(), f.pointSize()); !saved)
    dialogs_.showMessage(saved.error());
}

}  // namespace inc::gui
