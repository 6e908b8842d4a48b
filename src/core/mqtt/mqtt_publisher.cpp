/*
 * Readings are pushed one by one, while latch changes are filtered against told_, seeded in the
 * constructor, so a notice with equal flags pushes nothing.
 */
#include "core/mqtt/mqtt_publisher.h"

namespace inc {

MqttPublisher::MqttPublisher(StationReadout station, MqttOutbox& outbox, UtcOffsetFn utcOffset)
    : station_(station), outbox_(outbox), told_(alarmFlags(station.latches)), utcOffset_(utcOffset) {
  json_.reserve(512);
  // The flags as they stand now are what a connection publishes first.
  outbox_.pushAlarm(told_);
}

void MqttPublisher::readingTaken(const TakenReading& reading) {
  json_.clear();
  appendReadingJson(json_, reading, utcOffset_);
  outbox_.pushReading(json_);
}

void MqttPublisher::latchesChanged(const AlarmLatches& latches) {
  const AlarmFlags flags = alarmFlags(latches);
  if (flags == told_) return;
  told_ = flags;
  outbox_.pushAlarm(flags);
}

void MqttPublisher::paramsReceived(bool ok) {
  // The text is built from station_.params, so the new words must be stored there before this
  // call.
  if (ok) outbox_.setParams(paramsJson(station_.params, station_.format));
}

}  // namespace inc
