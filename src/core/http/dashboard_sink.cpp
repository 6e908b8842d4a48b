/*
 * Forwards each station event to the hub, to its metrics or to both, after seeding the hub with
 * the present latches and parameters.
 */
#include "core/http/dashboard_sink.h"

namespace inc {

DashboardSink::DashboardSink(StationReadout station, DashboardHub& hub)
    : station_(station), hub_(hub), metrics_(station.latches, hub.metrics()) {
  hub_.alarm(alarmFlags(station.latches));
  if (!station.params.Lread.empty()) hub_.params(paramsJson(station.params, station.format));
}

void DashboardSink::readingTaken(const TakenReading& reading) {
  hub_.reading(reading);
  metrics_.readingTaken(reading);
}

void DashboardSink::latchesChanged(const AlarmLatches& latches) {
  hub_.alarm(alarmFlags(latches));
  metrics_.latchesChanged(latches);
}

void DashboardSink::paramsReceived(bool ok) {
  // After a refused block the hub goes on showing the one it had.
  if (ok) hub_.params(paramsJson(station_.params, station_.format));
}

}  // namespace inc
