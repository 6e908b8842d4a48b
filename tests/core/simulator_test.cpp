/*
 * Runs the simulated controller against the frame encoder and receiver. nextTelemetry() returns a
 * frame's bytes, possibly damaged, and lastTelemetry() gives the values behind that frame, so it
 * has to be read before the next call. The stream goes through FrameReceiver in small batches into
 * Collector, and the decoded packets are compared with those values. Two shorter tests check that
 * runs repeat and that readings are plausible.
 */
#include "core/sim/controller_sim.h"

#include <gtest/gtest.h>

#include <set>

#include "core/link/frame_receiver.h"
#include "test_support.h"

namespace inc {
namespace {

// Collects every accepted telemetry packet, decoded.
struct Collector final : FrameSink {
  std::vector<Telemetry> telemetry;
  int params = 0;
  void frameAccepted(std::uint8_t kind, std::span<const std::uint8_t> payload) override {
    if (kind == static_cast<std::uint8_t>(PacketKind::Parameters)) ++params;
    if (kind != static_cast<std::uint8_t>(PacketKind::Telemetry)) return;
    telemetry.push_back(decodeTelemetry(payload.first<kTelemetryBytes>()));
  }
};

TEST(Simulator, SameSeedSameBytes) {
  ControllerSimulator a({42, 0.1, 1000}), b({42, 0.1, 1000});
  for (int i = 0; i < 200; ++i) ASSERT_EQ(a.nextTelemetry(), b.nextTelemetry());
}

TEST(Simulator, EveryIntactFrameIsDecodedInOrderDespiteFaults) {
  ControllerSimulator sim({7, 0.2, 1000});
  std::vector<std::uint8_t> stream = sim.parameterPacket();
  std::vector<Telemetry> intact;
  int damaged = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto frame = sim.nextTelemetry();
    const auto clean = encodeFrame(encodeTelemetry(sim.lastTelemetry()));
    // Noise in front still leaves the frame itself intact at the end.
    const bool isIntact =
        frame.size() >= clean.size() && std::equal(clean.begin(), clean.end(), frame.end() - clean.size());
    if (isIntact) intact.push_back(sim.lastTelemetry());
    else ++damaged;
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  // Keeps the test from passing on a nearly faultless stream: more than 100 of the 2000 frames
  // must be damaged.
  EXPECT_GT(damaged, 100);

  FrameReceiver rx;
  Collector c;
  for (std::size_t off = 0; off < stream.size(); off += 37)  // odd batch size on purpose
    rx.receive(std::span(stream).subspan(off, std::min<std::size_t>(37, stream.size() - off)), c);
  EXPECT_EQ(c.params, 1);
  // Every intact frame appears, in order (a damaged frame may rarely pass as another).
  std::size_t j = 0;
  // j moves only on a match, so extra packets are skipped, and j reaches the end only if the
  // intact readings appear as an ordered subsequence.
  for (const auto& d : c.telemetry)
    if (j < intact.size() && d == intact[j]) ++j;
  EXPECT_EQ(j, intact.size());
}

TEST(Simulator, RealisticValuesAndTraysTurn) {
  ControllerSimulator sim({3, 0, 1000});
  std::set<std::uint8_t> outputsSeen;
  bool trays = false;
  for (int i = 0; i < 1200; ++i) {
    sim.nextTelemetry();
    const Telemetry& t = sim.lastTelemetry();
    // Counts are sixteenths of a degree (600 / 16 = 37.5), so the limits below admit counts 569 to
    // 631.
    const double t1 = celsiusOfSixteenths(t.t1);
    EXPECT_GT(t1, 35.5);
    EXPECT_LT(t1, 39.5);
    EXPECT_GT(t.hm, 20);
    // 0x30 covers bits 4 and 5, which are outputs 5 and 6; either one counts.
    trays = trays || (t.outputs & 0x30);
    outputsSeen.insert(t.outputs & 0x0A);
  }
  EXPECT_TRUE(trays);
  EXPECT_GE(outputsSeen.size(), 2u);  // the humidifier switches
}

}  // namespace
}  // namespace inc
