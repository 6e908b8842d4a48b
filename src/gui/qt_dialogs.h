#pragma once
// The program's dialogs over Qt: the message boxes and the clipboard that the core reaches
// through its Dialogs and Clipboard ports, and the file and font choices of the windows. The
// choices are virtual so that a test can answer them without a modal loop.
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/ports.h"

namespace inc::gui {

// Places `dialog` over the middle of the window it belongs to (within that window's screen), as
// the program's own choice: a window manager may otherwise put a dialog whose place was left
// open at the screen's top left corner.
void centreOverParent(QDialog& dialog);

class QtDialogs : public Dialogs, public Clipboard {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  ~QtDialogs() override = default;

  // The window the boxes and dialogs belong to (set by the main window it serves).
  void setParentWidget(QWidget* parent) { parent_ = parent; }
  QWidget* parentWidget() const { return parent_; }

  // Dialogs
  bool askYesNo(std::string_view text, std::string_view caption) override;
  Answer askYesNoCancel(std::string_view text, std::string_view caption) override;
  void showMessage(std::string_view text) override;
  // Clipboard
  void setText(std::string_view text) override;

  // SaveDialog1: one filter "*.txt", the proposed name, suffix "txt" added to a name typed
  // without one, and no question about replacing a file (the caller asks in its own words).
  // Empty when cancelled.
  virtual QString chooseSaveFile(const QString& proposedName);
  // OpenDialog1: one filter "txt" (*.txt). Empty when cancelled.
  virtual QString chooseOpenFile();
  // OpenDialog1 for the alarm sound: one filter "wav" (*.wav), the file name preset to
  // `currentName`. Empty when cancelled.
  virtual QString chooseSoundFile(const QString& currentName);
  // A font dialog loaded with `initial`; nothing on Cancel. With `apply`, the dialog has an
  // Apply button that hands it the font shown, any number of times while the dialog is open.
  using FontApply = std::function<void(const QFont&)>;
  virtual std::optional<QFont> chooseFont(const QFont& initial, const FontApply& apply = {});

 private:
  QPointer<QWidget> parent_;
};

// The file dialogs show each filter by its name alone ("*.txt", "txt", "wav"), not with its
// patterns after it.
inline constexpr auto kFileDialogOptions = QFileDialog::HideNameFilterDetails;

}  // namespace inc::gui
