/*
 * Turns telemetry and parameter words into packet data bytes, and parameter bytes back into words.
 * Encoding and decoding of parameters share one block check calculation, so both sides agree on
 * what the last byte must hold.
 */
#include "core/link/telemetry.h"

#include "core/link/crc8.h"
#include "core/link/frame_receiver.h"

namespace inc {
namespace {

constexpr std::size_t kBlockCheck = kParameterBytes - 1;

std::uint16_t word(std::uint8_t low, std::uint8_t high) {
  // For example, low 0x59 and high 0x02 give 2 * 256 + 89 = 601.
  return static_cast<std::uint16_t>(high * 256u + low);
}
std::uint8_t low(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t high(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

}  // namespace

std::array<std::uint8_t, kTelemetryBytes> encodeTelemetry(const Telemetry& t) {
  return {t.status, t.outputs, low(t.t1), high(t.t1), low(t.t2), high(t.t2), low(t.t3), high(t.t3), t.hm};
}

std::uint8_t parameterBlockCheck(std::span<const std::uint8_t, kParameterBytes> data) {
  std::uint8_t reg = crc8Update(kCrc8Initial, FrameReceiver::kStartMarker);
  // Stops before the check byte itself, so encodeParameters can call this while that byte is still
  // zero.
  for (std::size_t i = 0; i < kBlockCheck; ++i) reg = crc8Update(reg, data[i]);
  return reg;
}

std::optional<ParameterWords> decodeParameters(std::span<const std::uint8_t, kParameterBytes> data) {
  if (parameterBlockCheck(data) != data[kBlockCheck]) return std::nullopt;
  ParameterWords words;
  for (std::size_t i = 0; i < kParameterWords; ++i)
    words[i] = static_cast<std::int16_t>(word(data[2 * i], data[2 * i + 1]));
  return words;
}

std::array<std::uint8_t, kParameterBytes> encodeParameters(const ParameterWords& words) {
  std::array<std::uint8_t, kParameterBytes> data{};
  for (std::size_t i = 0; i < kParameterWords; ++i) {
    // Unsigned first, so that the shift in high() brings in no sign bits: -2 becomes 0xFFFE and
    // goes out as FE, FF.
    const auto w = static_cast<std::uint16_t>(words[i]);
    data[2 * i] = low(w);
    data[2 * i + 1] = high(w);
  }
  // Must come last, since it covers all the bytes before it.
  data[kBlockCheck] = parameterBlockCheck(data);
  return data;
}

}  // namespace inc
