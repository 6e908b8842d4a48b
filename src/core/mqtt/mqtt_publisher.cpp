#include "core/mqtt/mqtt_publisher.h"

namespace inc {

MqttPublisher::MqttPublisher(StationReadout station, MqttOutbox& outbox)
    : station_(station), outbox_(outbox), told_(alarmFlags(station.latches)) {
  // The flags as they stand now are what a connection publishes first.
  outbox_.pushAlarm(told_);
}

void MqttPublisher::readingAppended(std::size_t /*lineIndex*/, std::string_view line) {
  outbox_.pushReading(line);
}

void MqttPublisher::latchesChanged(const AlarmLatches& latches) {
  const AlarmFlags flags = alarmFlags(latches);
  if (flags == told_) return;
  told_ = flags;
  outbox_.pushAlarm(flags);
}

void MqttPublisher::paramsReceived(bool ok) {
  if (ok) outbox_.setParams(paramsJson(station_.params, station_.format));
}

}  // namespace inc
