#pragma once
// The main window's menu items around the reading log: Open and Save As (menu "Файл"), the
// column copies and Clear (menu "Правка"), the legend (menu "Анализ"); and the message boxes
// and clipboard that their handlers in Station reach through the Dialogs and Clipboard ports.
#include <QMainWindow>

#include "core/ports.h"
#include "core/station.h"

namespace inc::gui {

class QtDialogs final : public Dialogs, public Clipboard {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}
  bool askYesNo(std::string_view text, std::string_view caption) override;
  void showMessage(std::string_view text) override;
  void setText(std::string_view text) override;

 private:
  QWidget* parent_;
};

// Adds the items to the window's menu bar; their slots call the Station's handlers.
void installLogMenus(QMainWindow& window, Station& station);

}  // namespace inc::gui
