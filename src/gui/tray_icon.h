#pragma once
// TrayIcon1 over QSystemTrayIcon: the icon with its hint and its menu PopupMenu1 ("Показать",
// "Скрыть", "Выход"), the clicks, the balloons and minimising to the tray. The decisions are
// TrayIconLogic's; this class only carries them out on the main window.
//
// Where the desktop has no notification area (QSystemTrayIcon::isSystemTrayAvailable() false,
// as under offscreen or a bare X server) no icon is shown, balloons are left to the caller
// (the window's own notice) and the window is never hidden: nothing could bring it back.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

#include "core/tray/tray_icon.h"

class QMainWindow;

namespace inc::gui {

class TrayIcon final : public QObject, private MainWindowShell {
  Q_OBJECT
 public:
  // `trayAvailable`: whether there is a notification area (tests may pretend there is one).
  TrayIcon(QMainWindow* window, bool trayAvailable);
  ~TrayIcon() override;

  static bool systemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

  // How the icon learns whether the notification area is still there (asked every
  // kTrayWatchMs); by default the system is asked where it had a tray at start, and a tray that
  // a test pretends stays.
  static constexpr int kTrayWatchMs = 2000;
  void setTrayPresenceCheck(std::function<bool()> check, int intervalMs = kTrayWatchMs) {
    trayPresent_ = std::move(check);
    trayWatch_.setInterval(intervalMs);
  }

  TrayIconLogic& logic() { return logic_; }
  bool trayAvailable() const { return logic_.trayAvailable(); }
  QSystemTrayIcon& icon() { return icon_; }
  QMenu& popupMenu() { return menu_; }  // PopupMenu1
  bool iconShown() const { return shown_; }

  // TrayIcon1Startup: whether the main window is shown when the message loop starts.
  bool TrayIcon1Startup(bool startInTrey) const { return logic_.TrayIcon1Startup(startInTrey); }
  // Start-up: the icon appears for the whole run.
  void showIcon();
  void setMinimizeToTray(bool on) { logic_.MinimizeToTray = on; }

  // A balloon with the warning icon for `seconds`, replacing one still shown; false where there
  // is no tray to show it. While the icon's menu is open no balloon is shown (it would cover
  // the menu); the caller's next call after the menu closes shows it.
  bool showBalloon(std::string_view title, std::string_view text, int seconds);
  // The hint from the value panels' texts as the decoder set them. The icon gets it only when
  // it changed and only where the icon is shown.
  void updateHint(std::string_view panel1, std::string_view panel2, std::string_view lbT3HM);
  QString hint() const { return hintText_; }

  // The events of the icon and its menu.
  void TrayIcon1Click() { logic_.TrayIcon1Click(); }
  void TrayIcon1DblClick() { logic_.TrayIcon1DblClick(); }
  void TrayIcon1BalloonHintClick() { logic_.TrayIcon1BalloonHintClick(); }
  void N4Click() { logic_.N4Click(); }
  void N5Click() { logic_.N5Click(); }
  void N7Click();

 signals:
  // A balloon went to the icon (title and text as shown, milliseconds).
  void balloonShown(const QString& title, const QString& text, int ms);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // MainWindowShell
  void showMainWindow() override;
  void hideMainWindow() override;
  void bringToForeground() override;

  void iconActivated(QSystemTrayIcon::ActivationReason reason);
  void balloonClicked();
  void watchTray();
  void takeDownBalloon();

  QPointer<QMainWindow> window_;
  TrayIconLogic logic_;
  QSystemTrayIcon icon_;
  QMenu menu_;
  QTimer singleClick_;  // a click counts once the double-click time has passed without another
  QTimer trayWatch_;
  std::function<bool()> trayPresent_;
  bool balloonClickPending_ = false;
  QElapsedTimer sinceIconClick_;
  std::string lastHint_;
  QString hintText_;
  bool shown_ = false;
};

}  // namespace inc::gui
