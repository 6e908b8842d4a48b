// The serial connection as the operator drives it: Start/Stop, the no-data watchdog, and the
// reopening of a port that failed while it was open.
#include <exception>

#include "core/station/station.h"

namespace inc {
namespace {
constexpr const char* kPortWarningTitle = "Внимание!";
constexpr const char* kCannotOpenPort = "Не могу открыть порт: ";
constexpr int kPortBalloonSeconds = 50;
}  // namespace

bool Station::listening() const { return reopening_ || ports_.serial->isOpen(); }

void Station::startListening() {
  if (listening()) return;
  receiver_.resetWritePosition();
  SerialLink& link = *ports_.serial;
  std::string reason;
  try {
    ports_.display->setOpenComCaption("Стоп");
    const Status opened = link.open();
    if (opened) return;
    reason = opened.error();
  } catch (const std::exception& e) {
    reason = e.what();  // reported below like any port that cannot be opened
  }
  portRefused(reason);
}

void Station::stopListening() {
  if (!listening()) return;
  receiver_.resetWritePosition();
  if (reopening_) {
    // "Стоп" while the port is being tried again: the operator no longer wants to listen.
    reopening_ = false;
    ports_.timers->stopReconnect();
    ports_.display->setOpenComCaption("Старт");
    return;
  }
  try {
    ports_.display->setOpenComCaption("Старт");
    ports_.serial->close();
  } catch (const std::exception& e) {
    portRefused(e.what());  // a port that fails to close is told as one that cannot be opened
  }
}

void Station::portRefused(const std::string& reason) {
  SerialLink& link = *ports_.serial;
  ports_.display->setOpenComCaption("Старт");
  ports_.display->showBalloon(kPortWarningTitle, kCannotOpenPort + link.portName(), kPortBalloonSeconds);
  // The balloon's words are fixed; the status line has room for the system's reason.
  if (!reason.empty()) ports_.display->setStatusText(kCannotOpenPort + link.portName() + " — " + reason);
}

void Station::portLost() {
  if (reopening_) return;
  receiver_.resetWritePosition();
  ports_.display->showBalloon(kPortWarningTitle, kCannotOpenPort + ports_.serial->portName(),
                              kPortBalloonSeconds);
  keepReopening();
}

void Station::keepReopening() {
  reopening_ = true;
  ports_.display->setOpenComCaption("Стоп");
  ports_.timers->startReconnect(schedule::kReconnectMs);
}

void Station::reconnectTick() {
  if (!reopening_) {
    ports_.timers->stopReconnect();
    return;
  }
  SerialLink& link = *ports_.serial;
  receiver_.resetWritePosition();  // as at every open: a reopened port starts a fresh ring
  bool opened = false;
  try {
    opened = link.isOpen() || link.open().ok();
  } catch (const std::exception&) {
    // still gone: the next tick tries again
  }
  if (!opened) return;
  reopening_ = false;
  ports_.timers->stopReconnect();
  ports_.display->setStatusText("Порт " + link.portName() + " снова открыт");
}

void Station::noDataTick() {
  if (!options_.NoDataAlarmEnabled) return;
  std::string text = "Нет данных от инкубатора.";
  if (!ports_.serial->isOpen()) {
    // A lone CR: the balloon shows the port sentence on a line of its own.
    text += "\rНе открыт ком порт \"" + ports_.serial->portName() + "\".";
  }
  ports_.display->showBalloon("Внимание!", text, 10);
  if (options_.NoDataSoundEnabled) {
    latches_.NoDataLatch = 1;
    ports_.observer->latchesChanged(latches_);
  }
}

}  // namespace inc
