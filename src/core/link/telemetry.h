#pragma once
// The controller's packets, byte by byte, both ways: the station decodes what the line brings,
// the simulator encodes what it sends, and nothing else knows where a byte goes. The frame
// around the data bytes (markers, length, CRC) is frame_receiver.h's.
//
// Telemetry, kind 11, nine data bytes:
//   0     status: StatusBit (core/log/reading_line.h); bits 5..7 carry nothing and are dropped
//   1     outputs: bit k-1 is output k
//   2, 3  T1 in sixteenths of a °C, low byte first (unsigned: no reading below 0 °C)
//   4, 5  T2 likewise
//   6, 7  T3 in tenths of a °C, low byte first (unsigned)
//   8     humidity in per cent
// Parameters, kind 54, 52 data bytes:
//   0..47   24 signed 16-bit words, low byte first
//   48..50  not used by the controller, covered by the block check only
//   51      block check: CRC-8 of the start marker 0xEF followed by bytes 0..50
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace inc {

// A packet's kind is its frame's length byte: the data bytes plus two.
enum class PacketKind : std::uint8_t {
  Telemetry = 11,
  Parameters = 54,
};

inline constexpr std::size_t kTelemetryBytes = static_cast<std::size_t>(PacketKind::Telemetry) - 2;
inline constexpr std::size_t kParameterBytes = static_cast<std::size_t>(PacketKind::Parameters) - 2;
inline constexpr std::size_t kParameterWords = 24;

// One telemetry packet as the controller measured it, in the controller's units.
struct Telemetry {
  std::uint8_t status = 0;   // StatusBit
  std::uint8_t outputs = 0;  // bit k-1 = output k
  std::uint16_t t1 = 0;      // sixteenths of a °C
  std::uint16_t t2 = 0;      // sixteenths of a °C
  std::uint16_t t3 = 0;      // tenths of a °C
  std::uint8_t hm = 0;       // per cent
  bool operator==(const Telemetry&) const = default;
};

// Inline: decoding is on the path of every reading.
constexpr Telemetry decodeTelemetry(std::span<const std::uint8_t, kTelemetryBytes> d) {
  const auto word = [](std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(high * 256u + low);
  };
  return {static_cast<std::uint8_t>(d[0] & 0x1F),
          d[1],
          word(d[2], d[3]),
          word(d[4], d[5]),
          word(d[6], d[7]),
          d[8]};
}
std::array<std::uint8_t, kTelemetryBytes> encodeTelemetry(const Telemetry& t);

// The units of the counts in °C, and in tenths of a °C as the alarm bands count.
constexpr double celsiusOfSixteenths(unsigned count) { return count / 16.0; }
constexpr double tenthsOfSixteenths(unsigned count) { return count * 10 / 16.0; }
constexpr double celsiusOfTenths(unsigned count) { return count / 10.0; }
// Whole tenths as the controller rounds: (5 * count + 2) div 8, so 601 (37.5625 °C) gives 375.
constexpr unsigned wholeTenthsOfSixteenths(unsigned count) { return (5 * count + 2) / 8; }

using ParameterWords = std::array<std::int16_t, kParameterWords>;

// The words of a parameter packet; none when its block check does not match.
std::optional<ParameterWords> decodeParameters(std::span<const std::uint8_t, kParameterBytes> data);
// The data bytes of a parameter packet: the words, zeros where nothing is used, the block check.
std::array<std::uint8_t, kParameterBytes> encodeParameters(const ParameterWords& words);
// What byte 51 of a parameter packet must hold for bytes 0..50.
std::uint8_t parameterBlockCheck(std::span<const std::uint8_t, kParameterBytes> data);

}  // namespace inc
