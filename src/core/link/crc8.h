#pragma once
#include <cstddef>
#include <cstdint>

namespace inc {

// CRC-8/NRSC-5: polynomial 0x31, initial 0xFF, not reflected, no final XOR ("123456789" -> 0xF7).
std::uint8_t crc8(const std::uint8_t* bytes, std::size_t length);

// One step of the same register, for data that is not contiguous (a frame wrapping the ring).
std::uint8_t crc8Update(std::uint8_t reg, std::uint8_t byte);
inline constexpr std::uint8_t kCrc8Initial = 0xFF;

}  // namespace inc
