#include "core/link/frame_receiver.h"

#include <algorithm>

#include "core/link/crc8.h"

namespace inc {

void FrameReceiver::receive(std::span<const std::uint8_t> bytes, FrameSink& sink) {
  // Each byte is tested as a frame end right after it is stored, while the 255 bytes before
  // it are still in the ring. Storing a whole large batch first would overwrite the start of
  // a frame whose end comes early in the batch, so no batch size loses a frame this way.
  for (const std::uint8_t b : bytes) {
    const std::uint8_t p = RxWritePos;
    RxRing[p] = b;
    ++RxWritePos;
    if (b != kEndMarker) continue;
    switch (testFrameEnd(p)) {
      case Candidate::Accepted:
        sink.frameAccepted(packetKind_, std::span(packet_).first(packetKind_ - 2u));
        break;
      case Candidate::Mismatch: sink.crcMismatch(); break;
      case Candidate::None: break;
    }
  }
}

FrameReceiver::Candidate FrameReceiver::testFrameEnd(std::uint8_t p) {
  if (RxRing[p] != kEndMarker) return Candidate::None;
  const std::uint8_t length = RxRing[static_cast<std::uint8_t>(p - 2)];
  const auto start = static_cast<std::uint8_t>(p - length - 1);
  if (RxRing[start] != kStartMarker) return Candidate::None;

  // The frame may wrap around the ring's end: the CRC runs over ring indexes modulo 256.
  std::uint8_t crc = kCrc8Initial;
  for (std::size_t k = 0; k < length; ++k)
    crc = crc8Update(crc, RxRing[static_cast<std::uint8_t>(start + k)]);
  if (crc != RxRing[static_cast<std::uint8_t>(p - 1)]) return Candidate::Mismatch;
  // The packet buffer holds 128 bytes; a longer frame is dropped quietly (no kind of the
  // controller is that long, so it can only be noise that happens to check).
  if (length > kPayloadSize) return Candidate::None;
  copyToPacketBuffer(start, length);
  return Candidate::Accepted;
}

void FrameReceiver::copyToPacketBuffer(std::uint8_t start, std::uint8_t length) {
  // Only the data bytes are handed on; the length byte and the CRC after them stay behind.
  packetKind_ = length;
  for (std::size_t k = 0; k + 2 < length; ++k) packet_[k] = RxRing[static_cast<std::uint8_t>(start + 1 + k)];
}

std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> data) {
  // Sized once and filled in place: start marker, data, length, CRC of all before it, end marker.
  const std::size_t n = data.size();
  std::vector<std::uint8_t> f(n + 4);
  f[0] = FrameReceiver::kStartMarker;
  std::copy(data.begin(), data.end(), f.begin() + 1);
  f[n + 1] = static_cast<std::uint8_t>(n + 2);
  f[n + 2] = crc8(f.data(), n + 2);
  f[n + 3] = FrameReceiver::kEndMarker;
  return f;
}

}  // namespace inc
