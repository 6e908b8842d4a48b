#pragma once
// The controller's stored parameters: 24 signed 16-bit words received in a parameter packet
// (kind 54), kept across runs, and the text that tells when they were last read.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/log/reading_line.h"

namespace inc {

struct ControllerParams {
  static constexpr std::size_t kWords = 24;
  std::array<std::int16_t, kWords> words{};
  std::string Lread;  // last-read text

  // Takes the block from a kind-54 payload. The block check byte (payload 51) is the CRC-8 of
  // 0xEF followed by payload 0..50. Returns whether the block was taken; on success `status`
  // receives the status bar text.
  bool take(std::span<const std::uint8_t, 128> payload, const LocalDateTime& now,
            std::string& status);
};

}  // namespace inc
