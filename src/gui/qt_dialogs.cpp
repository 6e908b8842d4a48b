/*
 * Runs the program's modal questions, messages, file choices and font choice, and puts text on the
 * clipboard. The file choices each set up a QFileDialog and end in chosenFile, which centres it,
 * runs it and turns a cancel into an empty name. Message texts pass through displayText, while
 * clipboard text goes through qs and keeps its line ends. The parent is held in a QPointer, so
 * once that window is destroyed the dialogs open without an owner.
 */
#include "gui/qt_dialogs.h"

#include "gui/file_dialogs.h"
#include "gui/program_title.h"
#include "gui/qt_text.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace inc::gui {

void centreOverParent(QDialog& d) {
  // window() climbs from a nested widget to its top-level window, so the dialog is centred over
  // the whole window and not over the child that was passed.
  const QWidget* owner = d.parentWidget() != nullptr ? d.parentWidget()->window() : nullptr;
  if (owner == nullptr || !owner->isVisible() || owner->screen() == nullptr) return;
  // Before its first showing the dialog may not have its laid-out size yet; adjustSize settles it,
  // so that the centre is worked out from the real width and height.
  d.adjustSize();
  QRect place(QPoint(), d.size());
  place.moveCenter(owner->geometry().center());
  const QRect screen = owner->screen()->availableGeometry();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. On a screen from 0 to 1919 a dialog 400 wide may start at 0 to 1519; one 2000 wide
  // would give -81, so the bound becomes 0 and its left edge stays visible.
  place.moveLeft(std::clamp(place.left(), screen.left(), std::max(screen.left(), screen.right() - place.width())));
  place.moveTop(std::clamp(place.top(), screen.top(), std::max(screen.top(), screen.bottom() - place.height())));
  d.move(place.topLeft());
}

namespace {

// The file the operator chose, or empty when the dialog was cancelled. The dialog opens over
// the middle of the window it belongs to.
QString chosenFile(QFileDialog& d) {
  centreOverParent(d);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return d.selectedFiles().constFirst();
}

// A dialog for an existing file that `filter` admits.
void setUpOpenDialog(QFileDialog& d, const QString& filter) {
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setOptions(kFileDialogOptions);
  prepareFileDialog(d);
  d.setNameFilter(filter);
}

}  // namespace

// True for the Yes button alone; closing the box counts as No.
bool QtDialogs::askYesNo(std::string_view text, std::string_view caption) {
  return QMessageBox::question(parent_, displayText(caption), displayText(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::askYesNoCancel(std::string_view text, std::string_view caption) {
  // Closing the box without an answer gives Cancel (the escape button).
  const auto b =
      QMessageBox::question(parent_, displayText(caption), displayText(text),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (b == QMessageBox::Yes) return Answer::Yes;
  if (b == QMessageBox::No) return Answer::No;
  return Answer::Cancel;
}

void QtDialogs::showMessage(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, kProgramTitle, displayText(text), QMessageBox::Ok, parent_);
  box.exec();
}

void QtDialogs::setText(std::string_view text) {
  // The text goes out as it stands, without the line break changes that displayText makes for the
  // message boxes.
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(qs(text));
}

QString QtDialogs::chooseSaveFile(const QString& proposedName) {
  QFileDialog d(parent_);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setNameFilter(QStringLiteral("*.txt (*.txt)"));
  d.setDefaultSuffix(QStringLiteral("txt"));
  d.setOptions(kFileDialogOptions | QFileDialog::DontConfirmOverwrite);
  prepareFileDialog(d);
  d.selectFile(proposedName);
  return chosenFile(d);
}

QString QtDialogs::chooseOpenFile() {
  QFileDialog d(parent_);
  setUpOpenDialog(d, QStringLiteral("txt (*.txt)"));
  return chosenFile(d);
}

QString QtDialogs::chooseSoundFile(const QString& currentName) {
  QFileDialog d(parent_);
  setUpOpenDialog(d, QStringLiteral("wav (*.wav)"));
  d.selectFile(currentName);
  return chosenFile(d);
}

std::optional<QFont> QtDialogs::chooseFont(const QFont& initial, const FontApply& apply) {
  QFontDialog d(initial, parent_);
  centreOverParent(d);
  if (apply) {
    // Qt's own dialog (a desktop's dialog has no room for the button), with Apply beside OK.
    d.setOption(QFontDialog::DontUseNativeDialog);
    // The button box is looked up inside Qt's own dialog, so this needs the non-native form chosen
    // above; if none is found, the dialog simply opens without Apply.
    if (auto* buttons = d.findChild<QDialogButtonBox*>()) {
      QPushButton* b = buttons->addButton(QDialogButtonBox::Apply);
      b->setObjectName(QStringLiteral("FontDialog1Apply"));
      // Both captures are references. That holds because exec() below returns before d and apply
      // go out of scope. Apply takes currentFont, the font shown now, as selectedFont is settled
      // only by OK.
      QObject::connect(b, &QPushButton::clicked, &d, [&d, &apply] { apply(d.currentFont()); });
    }
  }
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.selectedFont();
}

}  // namespace inc::gui
