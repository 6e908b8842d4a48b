#pragma once
// The receive ring and the frame search: bytes from the serial line go into a 256-byte ring,
// every newly stored byte is tested as a possible frame end (0xFF), and a frame whose start
// marker (0xEF), length byte and CRC-8 fit is copied into the packet buffer and handed on.
//
// Frame on the wire: EF, L-2 data bytes, L (length = kind), CRC-8 over the first L bytes, FF.
// What the data bytes of each kind mean is core/link/telemetry.h's business.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace inc {

// Told about what the frame search finds, oldest frame end first.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // A newly accepted frame: its kind (the length byte) and its L-2 data bytes. The bytes are
  // the receiver's packet buffer, valid until the call returns; keep a copy to hold on to them.
  virtual void frameAccepted(std::uint8_t kind, std::span<const std::uint8_t> payload) = 0;
  // A candidate had its start marker in place but its CRC did not match.
  virtual void crcMismatch() {}
};

class FrameReceiver {
 public:
  static constexpr std::size_t kRingSize = 256;
  static constexpr std::size_t kPayloadSize = 128;
  static constexpr std::uint8_t kStartMarker = 0xEF;
  static constexpr std::uint8_t kEndMarker = 0xFF;

  // Stores the bytes in order and reports every frame that they complete, oldest first.
  // Batches of any size: each new byte is tested as a frame end exactly once, before any
  // later byte can overwrite the frame it ends.
  void receive(std::span<const std::uint8_t> bytes, FrameSink& sink);

  // Opening or closing the port starts writing at index 0 again; the ring's content stays.
  void resetWritePosition() { RxWritePos = 0; }

  std::uint8_t writePosition() const { return RxWritePos; }
  const std::array<std::uint8_t, kRingSize>& ring() const { return RxRing; }

 private:
  enum class Candidate { None, Accepted, Mismatch };

  Candidate testFrameEnd(std::uint8_t endPos);
  void copyToPacketBuffer(std::uint8_t start, std::uint8_t length);

  // The packet buffer: the last accepted frame (a frame may wrap the ring's end, its payload
  // is handed on in one piece), overwritten by the next one.
  std::uint8_t packetKind_ = 0;
  std::array<std::uint8_t, kPayloadSize> packet_{};

  std::array<std::uint8_t, kRingSize> RxRing{};
  std::uint8_t RxWritePos = 0;  // wraps from 255 to 0 by itself
};

// The whole frame around `data`, as a sender puts it on the line.
std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> data);

}  // namespace inc
