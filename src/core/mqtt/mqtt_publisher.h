#pragma once
// The sink that hands the program's events to the outbox: each reading line as it is appended,
// every change of the alarm latches, each accepted parameter block. It only copies into the
// outbox; the JSON of readings is built by the network side when they go out.
#include "core/mqtt/mqtt_outbox.h"
#include "core/ports.h"
#include "core/station_state.h"

namespace inc {

class MqttPublisher final : public StationObserver {
 public:
  MqttPublisher(StationReadout station, MqttOutbox& outbox);

  void readingAppended(std::size_t lineIndex, std::string_view line) override;
  void latchesChanged(const AlarmLatches& latches) override;
  void paramsReceived(bool ok) override;

 private:
  StationReadout station_;
  MqttOutbox& outbox_;
  AlarmFlags told_;
};

}  // namespace inc
