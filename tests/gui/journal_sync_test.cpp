// The run host's pace for making the journal durable: within a second of a reading, at most once
// a second while readings flow, never while none come.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "core/log/reading_log.h"
#include "core/sim/controller_sim.h"
#include "event_wait.h"
#include "platform/run_host.h"

namespace inc::platform {
namespace {

TEST(JournalSync, AtMostOnceASecondWhileReadingsFlowAndNeverWhileIdle) {
  QTemporaryDir dir;
  VectorReadingLog log;
  NoDisplay display;
  RunHost::Face face;
  face.log = &log;
  face.display = &display;
  RunHost host(face, NumberFormat(','), {std::filesystem::path(dir.path().toStdString()), DataDirSource::CommandLine});
  ASSERT_NE(host.journal(), nullptr);
  ControllerSimulator sim({5, 0, 1000});

  // A controller's pace (a reading every 20 ms), for 2.5 s of the event loop.
  QTimer controller;
  QObject::connect(&controller, &QTimer::timeout, [&] { host.station().receive(sim.nextTelemetry()); });
  controller.start(20);
  QElapsedTimer flowing;
  flowing.start();
  test::waitFor([&] { return flowing.elapsed() >= 2500; }, 10000);
  controller.stop();
  EXPECT_GT(log.lineCount(), 20u);
  const double seconds = static_cast<double>(flowing.elapsed()) / 1000;
  // The last reading is made durable within a second of its write.
  QElapsedTimer lastReading;
  lastReading.start();
  ASSERT_TRUE(test::waitFor([&] { return !host.journal()->owesSync(); }, 5000));
  EXPECT_LE(lastReading.elapsed(), 3000);  // due within 1 s; a busy machine adds its delay
  const std::uint64_t syncs = host.journal()->syncCount();
  EXPECT_GE(syncs, 2u);
  EXPECT_LE(syncs, static_cast<std::uint64_t>(seconds) + 2);
  // Idle: no more syncs, however long the loop runs (1.5 s is past the pace).
  test::waitFor([] { return false; }, 1500);
  EXPECT_EQ(host.journal()->syncCount(), syncs);
}

}  // namespace
}  // namespace inc::platform
