#include "core/tray/tray_icon.h"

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

const std::string& TrayIconLogic::TrayIcon1MouseMove(std::string_view panel1,
                                                     std::string_view panel2,
                                                     std::string_view lbT3HM) {
  hint_.clear();
  hint_ += "T1=";
  hint_ += panel1;
  hint_ += "\rT2=";
  hint_ += panel2;
  hint_ += "\rT3=";
  hint_ += lbT3HM;
  hint_.resize(firstCharacters(hint_, kHintLength).size());
  return hint_;
}

std::string_view firstCharacters(std::string_view utf8, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Every byte that is not a continuation byte starts a character.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && chars++ == maxChars)
      return utf8.substr(0, i);
  }
  return utf8;
}

}  // namespace inc
