#include "core/params/controller_params.h"

#include "core/link/crc8.h"

namespace inc {

bool ControllerParams::take(std::span<const std::uint8_t, 128> payload, const LocalDateTime& now,
                            std::string& status) {
  std::array<std::uint8_t, 52> block;
  block[0] = 0xEF;
  for (std::size_t i = 0; i < 51; ++i) block[i + 1] = payload[i];
  if (crc8(block.data(), block.size()) != payload[51]) {
    Lread = "Неудачная попытка считывания. Ошибка контрольной суммы " + formatDate(now);
    return false;
  }
  const std::string stamp = formatDate(now) + " " + formatTime(now);
  Lread = "Последнее считывание " + stamp;
  status = "Последнее считывание настроек " + stamp;
  for (std::size_t i = 0; i < kWords; ++i)
    words[i] = static_cast<std::int16_t>(payload[2 * i] | (payload[2 * i + 1] << 8));
  return true;
}

}  // namespace inc
