#include "core/link/crc8.h"

#include <array>

namespace inc {
namespace {

constexpr std::array<std::uint8_t, 256> makeTable() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    auto r = static_cast<std::uint8_t>(b);
    for (int i = 0; i < 8; ++i)
      r = (r & 0x80) ? static_cast<std::uint8_t>((r << 1) ^ 0x31) : static_cast<std::uint8_t>(r << 1);
    t[b] = r;
  }
  return t;
}

// Table form of the bit-by-bit definition: same result, one lookup per byte.
constexpr auto kTable = makeTable();

}  // namespace

std::uint8_t crc8Update(std::uint8_t reg, std::uint8_t byte) { return kTable[reg ^ byte]; }

std::uint8_t crc8(const std::uint8_t* bytes, std::size_t length) {
  std::uint8_t reg = kCrc8Initial;
  for (std::size_t i = 0; i < length; ++i) reg = kTable[reg ^ bytes[i]];
  return reg;
}

}  // namespace inc
