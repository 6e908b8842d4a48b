// The packets' byte layout both ways: what the simulator encodes, the station decodes to the
// same values, and the bytes are where the controller puts them.
#include "core/link/telemetry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/link/frame_receiver.h"
#include "core/log/reading_line.h"

namespace inc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the encoder's result into a vector, so that a test can compare it with a plain byte list
// and a mismatch prints both.
Bytes bytes(std::span<const std::uint8_t> b) { return Bytes(b.begin(), b.end()); }

// One reading and the bytes it must become. The fields are listed in wire order: status, outputs,
// T1, T2, T3, HM. The three temperatures take two bytes each, low byte first, so a T1 of 600
// (0x0258) travels as 0x58, 0x02.
struct TelemetryCase {
  const char* name;
  Telemetry reading;
  Bytes data;  // the nine data bytes it travels as
};

// clang-format off
const TelemetryCase kTelemetryCases[] = {
    {"AllZero", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ExampleReading", {0x04, 0x12, 600, 598, 251, 55}, {0x04, 0x12, 0x58, 0x02, 0x56, 0x02, 0xFB, 0x00, 55}},
    {"LowByteFirst", {0, 0, 0x1234, 0x0567, 0xABCD, 0}, {0, 0, 0x34, 0x12, 0x67, 0x05, 0xCD, 0xAB, 0}},
    {"MaxValues", {0x1F, 0xFF, 65535, 65535, 65535, 255}, {0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"MarkersAsData", {0, 0, 0x02FF, 0x00EF, 0xEFFF, 0xFF}, {0, 0, 0xFF, 0x02, 0xEF, 0x00, 0xFF, 0xEF, 0xFF}},
    {"Output1", {0, 0x01, 0, 0, 0, 0}, {0, 0x01, 0, 0, 0, 0, 0, 0, 0}},
    {"Output2", {0, 0x02, 0, 0, 0, 0}, {0, 0x02, 0, 0, 0, 0, 0, 0, 0}},
    {"Output3", {0, 0x04, 0, 0, 0, 0}, {0, 0x04, 0, 0, 0, 0, 0, 0, 0}},
    {"Output4", {0, 0x08, 0, 0, 0, 0}, {0, 0x08, 0, 0, 0, 0, 0, 0, 0}},
    {"Output5", {0, 0x10, 0, 0, 0, 0}, {0, 0x10, 0, 0, 0, 0, 0, 0, 0}},
    {"Output6", {0, 0x20, 0, 0, 0, 0}, {0, 0x20, 0, 0, 0, 0, 0, 0, 0}},
    {"Output7", {0, 0x40, 0, 0, 0, 0}, {0, 0x40, 0, 0, 0, 0, 0, 0, 0}},
    {"Output8", {0, 0x80, 0, 0, 0, 0}, {0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"EmergencyCooling", {kEmergencyCooling, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Cooling", {kCooling, 0, 0, 0, 0, 0}, {0x02, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Ventilation", {kVentilation, 0, 0, 0, 0, 0}, {0x04, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"HumidityReduction", {kHumidityReduction, 0, 0, 0, 0, 0}, {0x08, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Alarm", {kAlarm, 0, 0, 0, 0, 0}, {0x10, 0, 0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

class TelemetryRoundTrip : public ::testing::TestWithParam<TelemetryCase> {};

// The encoded bytes are held against a written-out list before they are decoded. A round trip
// alone would also pass if both directions swapped the same two fields.
TEST_P(TelemetryRoundTrip, EncodesToItsBytesAndDecodesBack) {
  const TelemetryCase& c = GetParam();
  const auto data = encodeTelemetry(c.reading);
  EXPECT_EQ(bytes(data), c.data);
  EXPECT_EQ(decodeTelemetry(data), c.reading);
}

TEST_P(TelemetryRoundTrip, TravelsAsAFrameOfItsKind) {
  const auto frame = encodeFrame(encodeTelemetry(GetParam().reading));
  // Four bytes are added around the data. The size is asserted, not just expected, because the
  // next line indexes near the end of the frame.
  ASSERT_EQ(frame.size(), kTelemetryBytes + 4);
  EXPECT_EQ(frame[kTelemetryBytes + 1], static_cast<std::uint8_t>(PacketKind::Telemetry));
}

// The case's name becomes the test's suffix, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Readings, TelemetryRoundTrip, ::testing::ValuesIn(kTelemetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Telemetry, StatusBitsAboveTheFiveWordsAreDropped) {
  // Only the low five bits survive decoding: 0x24 (0010 0100) loses its bit 5 and leaves 0x04. The
  // first pair names its type so that the braces after it can be deduced.
  for (const auto& [byte, status] :
       {std::pair<std::uint8_t, std::uint8_t>{0xE0, 0x00}, {0x24, 0x04}, {0xFF, 0x1F}}) {
    // The status is the first byte; the remaining bytes are zero-initialised.
    const std::array<std::uint8_t, kTelemetryBytes> data{byte};
    EXPECT_EQ(decodeTelemetry(data).status, status) << int(byte);
  }
}

// A count is in sixteenths of a degree, and its whole tenths are cut off, not rounded: 601 / 16 =
// 37.5625 degrees, or 375.625 tenths, which gives 375.
struct CountCase {
  const char* name;
  unsigned count;
  double celsius, tenths;
  unsigned wholeTenths;
};

class SixteenthsTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(SixteenthsTest, CountInDegreesAndTenths) {
  const CountCase& c = GetParam();
  EXPECT_DOUBLE_EQ(celsiusOfSixteenths(c.count), c.celsius);
  EXPECT_DOUBLE_EQ(tenthsOfSixteenths(c.count), c.tenths);
  EXPECT_EQ(wholeTenthsOfSixteenths(c.count), c.wholeTenths);
}

// The counts are unsigned: 0xFFF0, which a signed sensor word would read as -1 °C, is 4095 °C.
INSTANTIATE_TEST_SUITE_P(Counts, SixteenthsTest,
                         ::testing::Values(CountCase{"Zero", 0, 0, 0, 0},
                                           CountCase{"Count600", 600, 37.5, 375, 375},
                                           CountCase{"Count601RoundsDown", 601, 37.5625, 375.625, 375},
                                           CountCase{"Count602", 602, 37.625, 376.25, 376},
                                           CountCase{"Count0xFFF0", 0xFFF0, 4095, 40950, 40950},
                                           CountCase{"MaxCount", 65535, 4095.9375, 40959.375, 40959}),
                         [](const auto& info) { return std::string(info.param.name); });

// T3 arrives in tenths already, so it is divided by 10, not 16. It is unsigned too: 65535 is
// 6553.5, not a negative value.
TEST(Telemetry, T3CountsTenths) {
  EXPECT_DOUBLE_EQ(celsiusOfTenths(251), 25.1);
  EXPECT_DOUBLE_EQ(celsiusOfTenths(65535), 6553.5);
}

struct ParametersCase {
  const char* name;
  ParameterWords words;
};

ParameterWords distinctWords() {
  ParameterWords w{};
  // The sum is unsigned and wraps for small i; the cast brings back the negative value, from -3000
  // up to 2911 for word 23. A step of 257 (0x0101) moves both bytes of the word, so swapped words
  // or bytes can't go unnoticed.
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<std::int16_t>(257 * i - 3000);
  return w;
}

class ParametersRoundTrip : public ::testing::TestWithParam<ParametersCase> {};

TEST_P(ParametersRoundTrip, DecodesBackAndTravelsAsItsKind) {
  const auto data = encodeParameters(GetParam().words);
  EXPECT_EQ(decodeParameters(data), GetParam().words);
  // Bytes 48 to 50 follow the 24 words and carry no value; the encoder leaves them zero.
  EXPECT_EQ(data[48], 0);
  EXPECT_EQ(data[49], 0);
  EXPECT_EQ(data[50], 0);
  const auto frame = encodeFrame(data);
  EXPECT_EQ(frame[kParameterBytes + 1], static_cast<std::uint8_t>(PacketKind::Parameters));
}

TEST_P(ParametersRoundTrip, AnyChangedByteFailsTheBlockCheck) {
  const auto good = encodeParameters(GetParam().words);
  for (std::size_t i = 0; i < kParameterBytes; ++i) {
    // Each pass starts from the good block, so exactly one byte differs, the unused ones and the
    // check itself included.
    auto data = good;
    data[i] ^= 0x01;
    EXPECT_EQ(decodeParameters(data), std::nullopt) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ParametersRoundTrip,
                         ::testing::Values(ParametersCase{"AllZero", {}},
                                           ParametersCase{"Distinct", distinctWords()},
                                           ParametersCase{"Extremes", {-32768, 32767, -1, 0, 1, -8, 600}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Word i lies at bytes 2i and 2i + 1. Word 11 is therefore at 22 and 23, where -15 (0xFFF1) is
// stored as 0xF1, 0xFF.
TEST(Parameters, WordsAreSignedLowByteFirst) {
  ParameterWords w{};
  w[0] = 0x1234;
  w[3] = 600;
  w[11] = -15;
  w[23] = -32768;
  const auto data = encodeParameters(w);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 2), Bytes({0x34, 0x12}));
  EXPECT_EQ(Bytes(data.begin() + 6, data.begin() + 8), Bytes({0x58, 0x02}));
  EXPECT_EQ(Bytes(data.begin() + 22, data.begin() + 24), Bytes({0xF1, 0xFF}));
  EXPECT_EQ(Bytes(data.begin() + 46, data.begin() + 48), Bytes({0x00, 0x80}));
}

TEST(Parameters, UnusedBytesCountOnlyThroughTheBlockCheck) {
  const ParameterWords words = distinctWords();
  auto data = encodeParameters(words);
  data[48] = 0xAA;
  EXPECT_EQ(decodeParameters(data), std::nullopt);
  // Byte 51 holds the check. It is worked out after byte 48 was changed, and the block then
  // decodes to the same words: the decoder does not insist on zeros in the unused bytes.
  data[51] = parameterBlockCheck(data);
  EXPECT_EQ(decodeParameters(data), words);
}

}  // namespace
}  // namespace inc
