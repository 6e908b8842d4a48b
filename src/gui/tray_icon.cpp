#include "gui/tray_icon.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <utility>

#include "core/text/utf8.h"
#include "gui/program_icon.h"
#include "gui/qt_text.h"

namespace inc::gui {

TrayIcon::TrayIcon(QMainWindow* window, bool trayAvailable)
    : QObject(window), window_(window), logic_(*this, trayAvailable) {
  setObjectName(QStringLiteral("TrayIcon1"));
  menu_.setObjectName(QStringLiteral("PopupMenu1"));
  const auto item = [this](const char* caption, const char* name, void (TrayIcon::*handler)()) {
    QAction* a = menu_.addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
  };
  item("Показать", "N4", &TrayIcon::N4Click);
  item("Скрыть", "N5", &TrayIcon::N5Click);
  menu_.addSeparator();
  item("Выход", "N7", &TrayIcon::N7Click);

  icon_.setIcon(programIcon());
  icon_.setContextMenu(&menu_);
  // A balloon lies over the menu and hides "Показать" and "Скрыть": it goes when the menu opens
  // and the next one waits until the menu has closed.
  connect(&menu_, &QMenu::aboutToShow, this, &TrayIcon::takeDownBalloon);
  updateHint({}, {}, {});
  connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::iconActivated);
  connect(&icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);

  singleClick_.setSingleShot(true);
  connect(&singleClick_, &QTimer::timeout, this, &TrayIcon::TrayIcon1Click);
  if (window_) window_->installEventFilter(this);

  if (systemTrayAvailable()) {
    trayPresent_ = &TrayIcon::systemTrayAvailable;
  } else {
    trayPresent_ = [] { return true; };  // a tray a test pretends stays
  }
  trayWatch_.setInterval(kTrayWatchMs);
  connect(&trayWatch_, &QTimer::timeout, this, &TrayIcon::watchTray);
}

TrayIcon::~TrayIcon() {
  if (window_) window_->removeEventFilter(this);
  icon_.hide();  // the icon goes with the program
}

void TrayIcon::showIcon() {
  if (!trayAvailable()) return;
  shown_ = true;
  icon_.setToolTip(hintText_);
  // A test that pretends to have a tray on a desktop without one shows nothing.
  if (systemTrayAvailable()) icon_.show();
  trayWatch_.start();
}

void TrayIcon::watchTray() {
  // Qt puts the icon back by itself when a tray appears again; the window must not stay
  // hidden in the meantime, nor balloons go to an icon nobody sees.
  if (trayPresent_()) {
    logic_.trayReturned();
  } else {
    logic_.trayLost();
  }
}

bool TrayIcon::showBalloon(std::string_view title, std::string_view text, int seconds) {
  if (!shown_ || !logic_.trayAvailable()) return false;
  if (menu_.isVisible()) return true;  // the alarm's next tick after the menu closes shows it
  const QString t = displayText(firstCharacters(title, TrayIconLogic::kBalloonTitleLength));
  const QString x = displayText(firstCharacters(text, TrayIconLogic::kBalloonTextLength));
  const int ms = std::max(1, seconds) * 1000;
  icon_.showMessage(t, x, QSystemTrayIcon::Warning, ms);  // replaces a balloon still shown
  emit balloonShown(t, x, ms);
  return true;
}

void TrayIcon::takeDownBalloon() {
  // Qt takes the balloon down for a message without title and text, and shows none.
  if (shown_) icon_.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
}

void TrayIcon::updateHint(std::string_view panel1, std::string_view panel2, std::string_view lbT3HM) {
  const std::string& hint = logic_.TrayIcon1MouseMove(panel1, panel2, lbT3HM);
  if (!hintText_.isNull() && hint == lastHint_) return;  // steady readings: nothing to tell the icon
  lastHint_ = hint;
  hintText_ = displayText(hint);
  if (shown_) icon_.setToolTip(hintText_);
}

void TrayIcon::N7Click() {
  // The closing sequence, with its question, also while the window is hidden.
  if (window_) window_->close();
}

void TrayIcon::balloonClicked() {
  // While a balloon is up, Qt reports any click on the icon as a click on the balloon too,
  // just before the icon's own click: a right click must open the menu and a single click must
  // not show the window. A click on the balloon is one that no click on the icon follows (or,
  // on a system that tells the two the other way round, that none just preceded).
  if (sinceIconClick_.isValid() && sinceIconClick_.elapsed() < 50) return;
  balloonClickPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (std::exchange(balloonClickPending_, false)) TrayIcon1BalloonHintClick();
  });
}

void TrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason) {
  balloonClickPending_ = false;  // the click was on the icon
  sinceIconClick_.start();
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      // The first click of a double click is no click of its own.
      singleClick_.start(QApplication::doubleClickInterval());
      break;
    case QSystemTrayIcon::DoubleClick:
      singleClick_.stop();
      TrayIcon1DblClick();
      break;
    case QSystemTrayIcon::Context:
      bringToForeground();  // Qt opens PopupMenu1 at the pointer
      break;
    default: break;
  }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
    // Hidden once the minimising has finished, not in the middle of it.
    QTimer::singleShot(0, this, [this] {
      if (window_ && window_->isMinimized()) logic_.applicationMinimized();
    });
  }
  return QObject::eventFilter(watched, event);
}

void TrayIcon::showMainWindow() {
  if (!window_) return;
  if (window_->isMinimized()) {
    window_->showNormal();
  } else {
    window_->show();
  }
  window_->raise();
  window_->activateWindow();
}

void TrayIcon::hideMainWindow() {
  if (window_) window_->hide();
}

void TrayIcon::bringToForeground() {
  if (!window_ || !window_->isVisible() || window_->isMinimized()) return;
  window_->raise();
  window_->activateWindow();
}

}  // namespace inc::gui
