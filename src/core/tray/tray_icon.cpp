/*
 * Decides when the main window is hidden or shown and builds the icon's hint; hiding goes through
 * hideIntoTray, which does nothing while trayAvailable_ is false.
 */
#include "core/tray/tray_icon.h"

#include "core/text/utf8.h"

namespace inc {

void TrayIconLogic::TrayIcon1BalloonHintClick() {
  shell_.showMainWindow();
  shell_.bringToForeground();
}

void TrayIconLogic::N5Click() { hideIntoTray(); }

void TrayIconLogic::applicationMinimized() {
  if (MinimizeToTray) hideIntoTray();
}

void TrayIconLogic::trayLost() {
  if (!trayAvailable_) return;
  trayAvailable_ = false;
  shell_.showMainWindow();
}

void TrayIconLogic::hideIntoTray() {
  if (trayAvailable_) shell_.hideMainWindow();
}

const std::string& TrayIconLogic::TrayIcon1MouseMove(std::string_view panel1, std::string_view panel2,
                                                     std::string_view lbT3HM) {
  // The arguments must not view hint_ itself, which is emptied before they are read.
  hint_.clear();
  hint_ += "T1=";
  hint_ += panel1;
  hint_ += "\rT2=";
  hint_ += panel2;
  hint_ += "\rT3=";
  hint_ += lbT3HM;
  // The limit counts characters but resize takes bytes, so a two-byte letter is never split.
  hint_.resize(firstCharacters(hint_, kHintLength).size());
  return hint_;
}

}  // namespace inc
