// The serial connection as the operator drives it: Start/Stop and the no-data watchdog.
#include <exception>

#include "core/station.h"

namespace inc {

void Station::SpBtnOpenComClick() {
  receiver_.resetWritePosition();
  SerialLink& link = *ports_.serial;
  try {
    if (link.isOpen()) {
      ports_.display->setOpenComCaption("Старт");
      link.close();
      return;
    }
    ports_.display->setOpenComCaption("Стоп");
    std::string error;
    if (link.open(error)) return;
  } catch (const std::exception&) {
    // reported below like any port that cannot be opened
  }
  ports_.display->setOpenComCaption("Старт");
  ports_.display->showBalloon("Внимание!", "Не могу открыть порт: " + link.portName(), 50);
}

void Station::TimerSignalOFFDataTimer() {
  if (!options.NoDataAlarmEnabled) return;
  std::string text = "Нет данных от инкубатора.";
  if (!ports_.serial->isOpen()) {
    // A lone CR: the balloon shows the port sentence on a line of its own.
    text += "\rНе открыт ком порт \"" + ports_.serial->portName() + "\".";
  }
  ports_.display->showBalloon("Внимание!", text, 10);
  if (options.NoDataSoundEnabled) {
    latches.NoDataLatch = 1;
    ports_.observer->latchesChanged(latches);
  }
}

}  // namespace inc
