#pragma once
// The sink that hands the program's events to the dashboard: each reading as it is taken, every
// change of the alarm latches, each accepted parameter block, and to the hub's metrics what they
// count (frames refused, writes that failed). Like the MQTT publisher beside it, it only copies
// into the hub.
#include "core/http/dashboard_hub.h"
#include "core/ports.h"
#include "core/station/station_state.h"

namespace inc {

class DashboardSink final : public StationObserver {
 public:
  // The hub starts with the station's latches and, when the configuration kept one from an
  // earlier run, its parameter block.
  DashboardSink(StationReadout station, DashboardHub& hub);

  void readingTaken(const TakenReading& reading) override;
  void latchesChanged(const AlarmLatches& latches) override;
  void paramsReceived(bool ok) override;
  void crcMismatch() override { metrics_.crcMismatch(); }
  void packetIgnored(std::uint8_t kind) override { metrics_.packetIgnored(kind); }
  void logWriteFailed() override { metrics_.logWriteFailed(); }

 private:
  StationReadout station_;
  DashboardHub& hub_;
  MetricsSink metrics_;
};

}  // namespace inc
