/*
 * Feeds batches of bytes to a FrameReceiver and checks which frames come out, which count as CRC
 * mismatches and which are dropped without report. A Feeder owns one receiver and one Recorder;
 * each batch goes into the receiver, which reports through the recorder before the batch number
 * moves on. The receiver keeps its ring and write position between batches, so the order of the
 * batches is part of each test.
 */
#include "core/link/frame_receiver.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/link/crc8.h"
#include "test_support.h"

namespace inc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Start marker, nine data bytes, length byte, CRC and end marker: 13 bytes. The length byte is the
// data count plus 2, here 9 + 2 = 0x0B, and it is also what the sink gets as the frame's kind.
const Bytes kAllZeroFrame = {0xEF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0x95, 0xFF};

// Remembers every frame it is told of: its kind and a copy of its payload.
struct Recorder final : FrameSink {
  // The three vectors grow together in frameAccepted, so one index names the same frame in each.
  std::vector<std::uint8_t> kinds;
  std::vector<std::vector<std::uint8_t>> payloads;
  std::vector<std::size_t> acceptedInBatch;  // batch number of each acceptance
  int mismatches = 0;
  std::size_t batch = 0;
  void frameAccepted(std::uint8_t kind, std::span<const std::uint8_t> payload) override {
    kinds.push_back(kind);
    payloads.emplace_back(payload.begin(), payload.end());
    acceptedInBatch.push_back(batch);
  }
  void crcMismatch() override { ++mismatches; }
};

struct Feeder {
  FrameReceiver rx;
  Recorder rec;
  void batch(const Bytes& b) {
    rx.receive(b, rec);
    // Raised only after receive returns, so a frame accepted during the first batch is recorded
    // under 0.
    ++rec.batch;
  }
  // Splits `bytes` into batches of the given sizes (the rest in one last batch).
  void split(const Bytes& bytes, const std::vector<std::size_t>& sizes) {
    std::size_t off = 0;
    // The sizes must not add up to more than bytes.size(): nothing checks the iterators.
    for (auto n : sizes) {
      batch(Bytes(bytes.begin() + off, bytes.begin() + off + n));
      off += n;
    }
    if (off < bytes.size()) batch(Bytes(bytes.begin() + off, bytes.end()));
  }
};

TEST(FrameReceiver, AllZeroFrameHandsOnItsKindAndDataBytes) {
  Feeder f;
  f.batch(kAllZeroFrame);
  ASSERT_EQ(f.rec.payloads.size(), 1u);
  EXPECT_EQ(f.rec.kinds[0], 11);
  EXPECT_EQ(f.rec.payloads[0], Bytes(9, 0));  // neither the length byte nor the CRC
  EXPECT_EQ(f.rec.mismatches, 0);
}

struct SplitCase {
  const char* name;
  std::vector<std::size_t> sizes;  // batch sizes; the rest goes in one more batch
  std::size_t acceptedInBatch;
};

class FrameSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FrameSplitTest, FrameIsFoundOnceInTheBatchThatBringsItsEnd) {
  Feeder f;
  f.split(kAllZeroFrame, GetParam().sizes);
  ASSERT_EQ(f.rec.payloads.size(), 1u);
  EXPECT_EQ(f.rec.acceptedInBatch[0], GetParam().acceptedInBatch);
  EXPECT_EQ(f.rec.payloads[0], Bytes(9, 0));
}

// Batches count from 0: twelve single bytes are batches 0 to 11, and the end marker left over
// arrives in batch 12.
INSTANTIATE_TEST_SUITE_P(Delivery, FrameSplitTest,
                         ::testing::Values(SplitCase{"Whole", {}, 0}, SplitCase{"FiveThenEight", {5}, 1},
                                           SplitCase{"TwelveThenEndMarker", {12}, 1},
                                           SplitCase{"ByteByByte", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameReceiver, FrameWrappingTheRingIsCopiedInOrder) {
  Feeder f;
  f.batch(Bytes(250, 0x00));  // the next byte goes to index 250
  const auto frame = test::telemetryFrame(0x01, 0x12, 0x1234, 0x0567, 251, 77);
  f.batch(frame);
  ASSERT_EQ(f.rec.payloads.size(), 1u);
  EXPECT_EQ(f.rec.payloads[0], Bytes(frame.begin() + 1, frame.end() - 3));
  // Six bytes land at 250 to 255 and seven at 0 to 6, which leaves the write position at 263 % 256
  // = 7.
  EXPECT_EQ(f.rx.ring()[250], 0xEF);
  EXPECT_EQ(f.rx.writePosition(), (250 + 13) % 256);
}

TEST(FrameReceiver, EveryFrameOfOneBatchIsDecodedOldestFirst) {
  Feeder f;
  Bytes two = test::telemetryFrame(0, 0x01, 1, 1, 1, 1);
  const auto second = test::telemetryFrame(0, 0x02, 2, 2, 2, 2);
  two.insert(two.end(), second.begin(), second.end());
  f.batch(two);
  ASSERT_EQ(f.rec.payloads.size(), 2u);
  EXPECT_EQ(f.rec.payloads[0][1], 0x01);
  EXPECT_EQ(f.rec.payloads[1][1], 0x02);
}

TEST(FrameReceiver, BatchLargerThanTheRingLosesNoFrame) {
  Feeder f;
  Bytes big;
  for (int i = 0; i < 60; ++i) {  // 780 bytes in one batch
    const auto fr = test::telemetryFrame(0, static_cast<std::uint8_t>(i), 600 + i, 600, 250, 50);
    big.insert(big.end(), fr.begin(), fr.end());
  }
  // These bytes go round the 256-byte ring more than three times, so frames have to be taken out
  // before the whole batch is written.
  f.batch(big);
  ASSERT_EQ(f.rec.payloads.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(f.rec.payloads[i][1], i);
}

TEST(FrameReceiver, ChangedDataByteIsAMismatchAndNothingIsDecoded) {
  Feeder f;
  Bytes bad = kAllZeroFrame;
  bad[4] = 0x01;
  f.batch(bad);
  EXPECT_TRUE(f.rec.payloads.empty());
  EXPECT_EQ(f.rec.mismatches, 1);
}

TEST(FrameReceiver, EndMarkerInsideDataWithoutStartMarkerIsSilent) {
  Feeder f;
  // 0xFF as T1 low byte: its computed start holds no 0xEF, so it is dropped without report.
  const auto frame = test::telemetryFrame(0, 0, 0x02FF, 0x00EF, 0xEFFF, 0xFF);
  // The 0xFF at index 3 has 0x00 two bytes before it, where a length would stand. That puts the
  // start one byte back, at index 2, which holds 0x00.
  f.batch(frame);
  EXPECT_EQ(f.rec.mismatches, 0);
  ASSERT_EQ(f.rec.payloads.size(), 1u);
  EXPECT_EQ(f.rec.payloads[0][2], 0xFF);
  EXPECT_EQ(f.rec.payloads[0][4], 0xEF);
}

TEST(FrameReceiver, GarbageBeforeAFrameDoesNotHideIt) {
  Feeder f;
  Bytes b = {0x00, 0xFF, 0xEF, 0x13, 0xFF, 0x0B, 0xEF};
  b.insert(b.end(), kAllZeroFrame.begin(), kAllZeroFrame.end());
  f.batch(b);
  EXPECT_EQ(f.rec.payloads.size(), 1u);
}

TEST(FrameReceiver, TruncatedFrameThenIntactFrame) {
  Feeder f;
  const auto full = test::telemetryFrame(0, 0x08, 610, 600, 250, 60);
  f.batch(Bytes(full.begin(), full.begin() + 7));  // cut off mid-frame
  // The full frame lies at 7 to 19. Its length 11 leads from the end marker 12 bytes back to 7, so
  // the start marker left at 0 plays no part.
  f.batch(full);
  ASSERT_EQ(f.rec.payloads.size(), 1u);
  EXPECT_EQ(f.rec.payloads[0][1], 0x08);
}

TEST(FrameReceiver, CheckedFrameLongerThanThePacketBufferIsDroppedQuietly) {
  Feeder f;
  const auto frame = encodeFrame(Bytes(140, 0x22));  // L = 142, CRC correct
  f.batch(frame);
  EXPECT_TRUE(f.rec.payloads.empty());
  EXPECT_EQ(f.rec.mismatches, 0);
}

TEST(FrameReceiver, OtherKindsAndLongestFittingFrameAreAccepted) {
  Feeder f;
  f.batch(encodeFrame(Bytes(10, 0x33)));   // kind 12
  f.batch(encodeFrame(Bytes(126, 0x44)));  // kind 128: exactly fills the packet buffer
  ASSERT_EQ(f.rec.payloads.size(), 2u);
  EXPECT_EQ(f.rec.kinds, Bytes({12, 128}));
  EXPECT_EQ(f.rec.payloads[0], Bytes(10, 0x33));
  EXPECT_EQ(f.rec.payloads[1], Bytes(126, 0x44));
}

TEST(FrameReceiver, NoiseOfEveryByteValueNeverReadsOutsideTheRing) {
  // Every possible length byte in front of an end marker, at every ring position.
  Feeder f;
  for (int len = 0; len < 256; ++len) f.batch({0xEF, static_cast<std::uint8_t>(len), 0x00, 0xFF});
  f.batch(kAllZeroFrame);
  ASSERT_FALSE(f.rec.payloads.empty());
  // The noise went in as batches 0 to 255, so the intact frame is batch 256. Only the last entries
  // are checked, because noise may have been accepted too.
  EXPECT_EQ(f.rec.acceptedInBatch.back(), 256u);
  EXPECT_EQ(f.rec.kinds.back(), 11);
}

TEST(FrameReceiver, ResetWritePositionStartsAtIndexZero) {
  Feeder f;
  f.batch(Bytes(100, 0x11));
  f.rx.resetWritePosition();
  f.batch(kAllZeroFrame);
  EXPECT_EQ(f.rx.ring()[0], 0xEF);
  EXPECT_EQ(f.rx.writePosition(), 13);
}

}  // namespace
}  // namespace inc
