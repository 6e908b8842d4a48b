/*
 * Checks the whole-buffer CRC-8 against fixed expected values, then checks that a byte-by-byte run
 * gives the same result.
 */
#include "core/link/crc8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inc {
namespace {

struct CrcCase {
  // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint8_t crc;
};

class Crc8Test : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc8Test, MatchesPublishedValues) {
  const auto& c = GetParam();
  EXPECT_EQ(crc8(c.bytes.data(), c.bytes.size()), c.crc);
}

// No bytes leave the register at 0xFF; a single zero byte still moves it, to 0xAC, so leading
// zeros count.
INSTANTIATE_TEST_SUITE_P(
    Nrsc5, Crc8Test,
    ::testing::Values(CrcCase{"CheckString", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xF7},
                      CrcCase{"NoBytes", {}, 0xFF},
                      // start marker, nine zero data bytes, length 11: the all-zero telemetry frame's CRC
                      CrcCase{"AllZeroTelemetry", {0xEF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B}, 0x95},
                      CrcCase{"SingleZero", {0x00}, 0xAC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Crc8, UpdateAgreesWithWholeBuffer) {
  const std::uint8_t data[] = {0xEF, 0x12, 0xFF, 0x00, 0x7A, 0x0B};
  // Must start from kCrc8Initial; the register after the last byte is already the CRC, with no
  // closing step.
  std::uint8_t reg = kCrc8Initial;
  for (auto b : data) reg = crc8Update(reg, b);
  EXPECT_EQ(reg, crc8(data, sizeof data));
}

}  // namespace
}  // namespace inc
