#pragma once
// The sink that hands the program's events to the outbox: each reading's message as it is
// taken, every change of the alarm latches, each accepted parameter block. It never waits on
// the network: the outbox only holds what the network side sends.
#include "core/mqtt/mqtt_outbox.h"
#include "core/ports.h"
#include "core/station/station_state.h"

namespace inc {

class MqttPublisher final : public StationObserver {
 public:
  MqttPublisher(StationReadout station, MqttOutbox& outbox, UtcOffsetFn utcOffset = localUtcOffsetSeconds);

  void readingTaken(const TakenReading& reading) override;
  void latchesChanged(const AlarmLatches& latches) override;
  void paramsReceived(bool ok) override;

 private:
  StationReadout station_;
  MqttOutbox& outbox_;
  AlarmFlags told_;
  UtcOffsetFn utcOffset_;
  std::string json_;  // reused for every reading
};

}  // namespace inc
