#pragma once
// TrayIcon1, the notification-area icon: the start-up decision, the hint with the current
// readings, the clicks and the menu's show and hide, minimising to the tray. Where the desktop
// has no notification area nothing may hide the main window: there would be no icon to bring
// it back, so the window then behaves as an ordinary one.
#include <cstddef>
#include <string>
#include <string_view>

namespace inc {

// What the tray icon does to the main window.
class MainWindowShell {
 public:
  virtual ~MainWindowShell() = default;
  // ShowMainWindow: a minimised window back to the normal state, made visible with its
  // taskbar button, and brought to the foreground.
  virtual void showMainWindow() = 0;
  // HideMainWindow: the window and its taskbar button disappear.
  virtual void hideMainWindow() = 0;
  // The application to the foreground; a hidden window stays hidden.
  virtual void bringToForeground() = 0;
};

class TrayIconLogic {
 public:
  static constexpr std::size_t kHintLength = 127;         // characters of the hint
  static constexpr std::size_t kBalloonTitleLength = 63;  // characters of a balloon's title
  static constexpr std::size_t kBalloonTextLength = 255;  // characters of a balloon's text

  TrayIconLogic(MainWindowShell& shell, bool trayAvailable) : shell_(shell), trayAvailable_(trayAvailable) {}

  bool trayAvailable() const { return trayAvailable_; }

  // The minimise-to-tray option ("MinToTrey"; the settings dialog changes it at once).
  bool MinimizeToTray = false;

  // TrayIcon1Startup: whether the main window is shown when the message loop starts. With
  // "StartInTrey" only the icon appears, where there is one.
  bool TrayIcon1Startup(bool startInTrey) const { return !(startInTrey && trayAvailable_); }

  void TrayIcon1Click() { shell_.bringToForeground(); }
  void TrayIcon1DblClick() { shell_.showMainWindow(); }
  void TrayIcon1BalloonHintClick();
  void N4Click() { shell_.showMainWindow(); }  // "Показать"
  void N5Click();                              // "Скрыть"
  // The application was minimised: into the tray when the option says so.
  void applicationMinimized();
  // The notification area went away (the panel restarted or was removed) or came back. While
  // it is gone the window is shown and nothing hides it: there is no icon to bring it back.
  void trayLost();
  void trayReturned() { trayAvailable_ = true; }

  // TrayIcon1MouseMove: "T1=" Panel1, "T2=" Panel2, "T3=" LbT3HM, one CR between them, cut
  // after kHintLength characters. The text is kept until the next call.
  const std::string& TrayIcon1MouseMove(std::string_view panel1, std::string_view panel2,
                                        std::string_view lbT3HM);

 private:
  void hideIntoTray();

  MainWindowShell& shell_;
  bool trayAvailable_;
  std::string hint_;
};

}  // namespace inc
