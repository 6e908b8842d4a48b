// The alarms in the window: the band edits' key filters, Enter and exit checks, the two alarm
// timers, the value panels' colours, the taskbar flash, and the resets by double click on a
// panel and click on LbT3HM. The logic is the Station's; this only forwards.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/main_window.h"
#include "gui/qt_text.h"

namespace inc::gui {
namespace {

// A key that types a character, as opposed to Enter, Delete, the arrows and the Ctrl shortcuts
// (copy, paste, undo), which the edit handles as every edit does. Backspace types one.
std::optional<char32_t> typedCharacter(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  const QList<uint> text = key->text().toUcs4();
  if (text.isEmpty()) return std::nullopt;
  const char32_t c = text.front();
  if (c == kBackspace) return c;
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  return c;
}

}  // namespace

void MainWindow::connectAlarms() {
  for (QLineEdit* e : bandEdits_) e->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(panel1_), static_cast<QWidget*>(panel2_),
                     static_cast<QWidget*>(panel3_), static_cast<QWidget*>(lbT3HM_)})
    w->installEventFilter(this);
  for (ValuePanel p : {ValuePanel::Panel1, ValuePanel::Panel2, ValuePanel::Panel3})
    setPanelColor(p, station_->panelColor(p));
}

bool MainWindow::alarmEvent(QObject* watched, QEvent* event) {
  const auto edit = std::find(bandEdits_.begin(), bandEdits_.end(), watched);
  if (edit != bandEdits_.end()) {
    const auto which = static_cast<BandEdit>(edit - bandEdits_.begin());
    if (event->type() == QEvent::KeyPress) return bandEditKeyPress(which, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
      // Leaving for another control; a menu or another window taking the focus for a while
      // is no leaving.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool leaving =
          reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !closed_;
      if (leaving && isTemperatureEdit(which)) EditT1HExit(which);
      if (leaving && !isTemperatureEdit(which)) EditT3HExit(which);
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == panel1_) Panel1DblClick(ValuePanel::Panel1);
    if (watched == panel2_) Panel1DblClick(ValuePanel::Panel2);
    if (watched == panel3_) Panel1DblClick(ValuePanel::Panel3);
  } else if (watched == lbT3HM_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && lbT3HM_->rect().contains(mouse->position().toPoint()))
      LbT3HMClick();
  }
  return false;
}

bool MainWindow::bandEditKeyPress(BandEdit edit, QKeyEvent* key) {
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {  // EditT1HKeyDown
    std::optional<BandEdit> focused;
    const auto f = std::find(bandEdits_.begin(), bandEdits_.end(), QApplication::focusWidget());
    if (f != bandEdits_.end()) focused = static_cast<BandEdit>(f - bandEdits_.begin());
    bandEdits_[nextBandEdit(focused)]->setFocus(Qt::TabFocusReason);
    return true;
  }
  const auto typed = typedCharacter(key);
  if (!typed) return false;
  QLineEdit* e = bandEdits_[edit];
  const char32_t taken =  // EditT1HKeyPress, EditT3HKeyPress
      isTemperatureEdit(edit) ? temperatureKeyPress(*typed, e->text().toStdString(), e->hasSelectedText(),
                                                    station_->numberFormat().separator())
                              : humidityKeyPress(*typed);
  if (taken == *typed) return false;
  if (taken != kDiscarded) e->insert(QString::fromUcs4(&taken, 1));
  return true;
}

void MainWindow::EditT1HChange() { station_->applyBandTexts(bandTexts()); }
void MainWindow::EditT1HExit(BandEdit edit) { station_->checkTemperatureBand(edit, bandTexts()); }
void MainWindow::EditT3HExit(BandEdit edit) { station_->checkHumidityBand(edit, bandTexts()); }

// The three value panels share one double-click handler; a click on the label LbT3HM resets
// the humidity as well.
void MainWindow::Panel1DblClick(ValuePanel panel) { station_->resetAlarm(panel); }
void MainWindow::LbT3HMClick() { station_->resetAlarm(ValuePanel::Panel3); }

// ---- Display ----

void MainWindow::setBandEditText(BandEdit edit, std::string_view text) {
  // The Station runs the change rule itself with the text it puts in.
  const QSignalBlocker quiet(bandEdits_[edit]);
  bandEdits_[edit]->setText(qs(text));
}

void MainWindow::setPanelColor(ValuePanel panel, PanelColor color) {
  QWidget* w = panel == ValuePanel::Panel1   ? static_cast<QWidget*>(panel1_)
               : panel == ValuePanel::Panel2 ? static_cast<QWidget*>(panel2_)
                                             : static_cast<QWidget*>(panel3_);
  const QColor c =
      color == PanelColor::Red ? QColor(255, 0, 0) : QApplication::palette(w).color(QPalette::Button);
  if (w->palette().color(QPalette::Window) == c) return;  // every tick sets it; repaint on change only
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  w->setPalette(pal);
}

void MainWindow::flashTaskbarButton() { QApplication::alert(this, Station::kAlarmTickMs); }

}  // namespace inc::gui
