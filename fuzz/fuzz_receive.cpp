// The receive path fed the same bytes in batches of any sizes, against a frame finder written
// here on its own: it looks at the stream as one long array (bytes before the start read as
// the zeros the ring starts with) instead of a ring. Readings, parameter packets, ignored kinds
// and CRC mismatches must come in the same order, and the batch sizes must change nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/link/crc8.h"
#include "core/link/telemetry.h"
#include "core/station/station.h"

namespace {

using inc::FrameReceiver;

class EventRecorder final : public inc::StationObserver {
 public:
  void readingTaken(const inc::TakenReading&) override { events += 'R'; }
  void paramsReceived(bool) override { events += 'P'; }
  void crcMismatch() override { events += 'M'; }
  void packetIgnored(std::uint8_t kind) override { events += "I" + std::to_string(kind); }
  std::string events;
};

class FixedClock final : public inc::Clock {
 public:
  inc::LocalDateTime now() const override { return {2024, 12, 14, 10, 15, 30}; }
};

// The byte the ring holds at stream index q while the byte at index p is the newest: the ring
// keeps the last 256 bytes, so index p - 256 shares its place with p itself.
std::uint8_t ringByte(const std::vector<std::uint8_t>& s, long q, long p) {
  if (q <= p - static_cast<long>(FrameReceiver::kRingSize)) q += FrameReceiver::kRingSize;
  return q < 0 ? 0 : s[static_cast<std::size_t>(q)];
}

std::string expectedEvents(const std::vector<std::uint8_t>& s) {
  std::string events;
  for (long p = 0; p < static_cast<long>(s.size()); ++p) {
    if (s[static_cast<std::size_t>(p)] != FrameReceiver::kEndMarker) continue;
    const std::uint8_t length = ringByte(s, p - 2, p);
    const long start = p - length - 1;
    if (ringByte(s, start, p) != FrameReceiver::kStartMarker) continue;
    std::uint8_t crc = inc::kCrc8Initial;
    for (long k = 0; k < length; ++k) crc = inc::crc8Update(crc, ringByte(s, start + k, p));
    if (crc != ringByte(s, p - 1, p)) {
      events += 'M';
      continue;
    }
    if (length > FrameReceiver::kPayloadSize) continue;
    if (length == static_cast<std::uint8_t>(inc::PacketKind::Telemetry)) events += 'R';
    else if (length == static_cast<std::uint8_t>(inc::PacketKind::Parameters)) events += 'P';
    else events += "I" + std::to_string(length);
  }
  return events;
}

std::string decodeInBatches(const std::vector<std::uint8_t>& s, const std::vector<std::size_t>& batches) {
  inc::VectorReadingLog log;
  FixedClock clock;
  EventRecorder recorder;
  inc::Station station({.log = &log, .clock = &clock, .observer = &recorder}, inc::NumberFormat(','));
  std::span<const std::uint8_t> rest(s);
  for (std::size_t i = 0; !rest.empty(); ++i) {
    const std::size_t n = std::min(rest.size(), batches.empty() ? rest.size() : batches[i % batches.size()]);
    station.receive(rest.first(n));
    rest = rest.subspan(n);
  }
  return recorder.events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::size_t> batches(in.ConsumeIntegralInRange<std::size_t>(0, 8));
  for (auto& b : batches) b = in.ConsumeIntegralInRange<std::size_t>(1, 600);
  const std::vector<std::uint8_t> stream = in.ConsumeRemainingBytes<std::uint8_t>();

  // No batch sizes: the whole stream in one batch.
  if (decodeInBatches(stream, batches) != expectedEvents(stream)) std::abort();
  return 0;
}
