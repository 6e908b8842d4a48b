// The executable from outside, as the command-line contract describes it.
#include <gtest/gtest.h>

#include <string>

#include "cli_support.h"

#include "core/sim/controller_sim.h"

namespace {

namespace fs = std::filesystem;
using clitest::CliTest;
using clitest::readFile;
using clitest::run;

// Runs the built program with argument strings and judges it by exit status, standard output and
// the error text captured in a file. Bulk captures come from the program's own simulate command,
// while writeOneFrame encodes a single record with chosen raw counts, so that the decoded digits
// can be worked out by hand. countLines measures output by counting a marker text, which need not
// be a line break.
std::size_t countLines(const std::string& s, const std::string& needle) {
  std::size_t n = 0;
  // The search resumes behind the whole match, so occurrences do not overlap. needle must not be
  // empty, or pos would never advance.
  for (std::size_t pos = 0; (pos = s.find(needle, pos)) != std::string::npos; pos += needle.size()) ++n;
  return n;
}

TEST_F(CliTest, SimulatedCaptureReplaysEveryReading) {
  const auto cap = dir / "capture.bin";
  ASSERT_EQ(run("simulate --output " + cap.string() + " --count 1000").status, 0);
  const auto text = run("--decimal , replay " + cap.string());
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(countLines(text.out, "\n"), 1000u);
  EXPECT_EQ(text.out.rfind("T1=", 0), 0u);
  EXPECT_NE(text.out.find(","), std::string::npos);

  // 1000 readings make 15 batches of 64 and leave 40, so the last, partly filled batch has to come
  // out too.
  const auto json = run("replay " + cap.string() + " --json --batch 64");
  ASSERT_EQ(json.status, 0);
  EXPECT_EQ(countLines(json.out, "{\"type\":\"reading\""), 1000u);
  EXPECT_EQ(countLines(json.out, "{\"type\":\"params\",\"ok\":true,\"words\":[-8,0,5,600,"), 1u);
  EXPECT_NE(json.out.find("\"index\":999,"), std::string::npos);
}

TEST_F(CliTest, FaultyCaptureStillReplaysIntactFrames) {
  const auto cap = dir / "faulty.bin";
  ASSERT_EQ(run("simulate --output " + cap.string() + " --count 1000 --faults 0.05 --seed 9").status, 0);
  const auto json = run("replay " + cap.string() + " --json");
  ASSERT_EQ(json.status, 0);
  const auto readings = countLines(json.out, "{\"type\":\"reading\"");
  // Up to 60 of the 1000 readings may be lost to the injected faults, but damage must not add
  // readings.
  EXPECT_GE(readings, 940u);
  EXPECT_LE(readings, 1000u);
  // Without a reported mismatch, the range above would also pass for a capture in which nothing
  // was damaged.
  EXPECT_GT(countLines(json.out, "{\"type\":\"crc_mismatch\"}"), 0u);
}

// A capture holding one telemetry frame.
void writeOneFrame(const fs::path& file, const inc::Telemetry& t) {
  const auto frame = inc::encodeFrame(inc::encodeTelemetry(t));
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before a test runs the program on it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
}

TEST_F(CliTest, ReplayOptionsChangeTheDecoding) {
  // T1 count 601, T2 600, outputs 4 only, humidity 55.
  writeOneFrame(dir / "one.bin", {.outputs = 0x08, .t1 = 601, .t2 = 600, .t3 = 251, .hm = 55});
  // T1 and T2 count sixteenths of a degree: 601 / 16 = 37.5625 and 600 / 16 = 37.5. The default
  // shows 37.5 for both, although 37.5625 is nearer to 37.6. T3 is in tenths, and the mask 0x08 is
  // bit 3, the fourth OUT position.
  const auto plain = run("--decimal . replay " + (dir / "one.bin").string() + " --json");
  EXPECT_NE(plain.out.find("\"line\":\"T1=37.5  T2=37.5  T3=25.1  HM=55  OUT=___4____  "), std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("\"flag\":0"), std::string::npos);
  const auto exact =
      run("--decimal . replay " + (dir / "one.bin").string() + " --json --no-round --humidity-output");
  EXPECT_NE(exact.out.find("T1=37.5625  T2=37.5000"), std::string::npos) << exact.out;
  EXPECT_NE(exact.out.find("\"t1\":37.5625"), std::string::npos);
  EXPECT_NE(exact.out.find("\"flag\":1"), std::string::npos);
}

TEST_F(CliTest, ReplayTakesRoundingAndBandsFromTheDataDirectory) {
  // T1 count 601 (37.5625 °C), T2 598, humidity 55.
  writeOneFrame(dir / "one.bin", {.outputs = 0x08, .t1 = 601, .t2 = 598, .t3 = 251, .hm = 55});
  const auto settings = dir / "settings";
  fs::create_directories(settings);
  // Rounding is switched off and the T1 upper bound set to 370 tenths, 37.0 degrees. The Sound
  // value holds bytes that are not valid UTF-8, which must not keep the other keys from being
  // read.
  const std::string ini =
      "; hand-edited\r\n[Temperature]\r\nOkruglenie=0\r\n"
      "[Alarm]\r\nT1_HI=370\r\nSound=\xE7\xE2\xF3\xEA.wav\r\n";
  std::ofstream(settings / "incubator.ini", std::ios::binary) << ini;
  const std::string replay = " replay " + (dir / "one.bin").string() + " --json";

  const auto configured = run("--decimal , --data-dir " + settings.string() + replay);
  EXPECT_EQ(configured.status, 0);
  EXPECT_NE(configured.out.find("T1=37,5625  T2=37,3750"), std::string::npos) << configured.out;
  // T1 at 37.5625 lies above the configured 37.0 and latches; the other channels have no bound in
  // this file and stay quiet.
  EXPECT_NE(configured.out.find("\"latches\":{\"t1\":1,\"t2\":0,\"hm\":0}"), std::string::npos)
      << configured.out;
  // Replay writes no file: the directory holds the settings file as it was.
  EXPECT_EQ(readFile(settings / "incubator.ini"), ini);
  EXPECT_EQ(std::distance(fs::directory_iterator(settings), fs::directory_iterator()), 1);

  // Without --data-dir, or with a directory without settings: the defaults.
  const auto emptyDir = dir / "empty";
  fs::create_directories(emptyDir);
  // Both ways of having no settings must give the same result. T1 no longer latches, because the
  // default upper bound lies above 37.5625, and T2 at 598 / 16 = 37.375 shows as 37,4.
  for (const std::string& globals :
       {std::string("--decimal ,"), "--decimal , --data-dir " + emptyDir.string()}) {
    const auto plain = run(globals + replay);
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.out.find("T1=37,5  T2=37,4"), std::string::npos) << globals << plain.out;
    EXPECT_NE(plain.out.find("\"latches\":{\"t1\":0,\"t2\":0,\"hm\":0}"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(emptyDir));

  // A data directory that does not exist is only warned about.
  const auto errFile = dir / "err.txt";
  const auto missing = run("--data-dir " + (dir / "missing").string() + replay, errFile);
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.out.find("\"type\":\"reading\""), std::string::npos);
  EXPECT_NE(readFile(errFile).find("does not exist"), std::string::npos);
}

struct BadCall {
  const char* args;
  const char* message;
};

TEST_F(CliTest, BadCallsExitTwoWithAClearMessage) {
  // A NaN compares false with both limits, so a check that only rejects values below or above the
  // range would let it through; hence nan in both signs beside 2 and inf. '8O80' has a letter O
  // among its digits, and 70000 exceeds the largest port.
  const BadCall calls[] = {
      {"replay /nonexistent/capture.bin", "/nonexistent/capture.bin"},
      {"replay /", "cannot read capture file '/'"},
      {"replay", "name the capture file"},
      {"replay x.bin --batch 0", "--batch"},
      {"simulate --count 5", "--pty"},
      {"simulate --output /nonexistent/dir/c.bin --count 1", "/nonexistent/dir/c.bin"},
      {"simulate --pty --faults 2", "--faults"},
      {"simulate --pty --count 0 --faults nan", "--faults"},
      {"simulate --pty --count 0 --faults -nan", "--faults"},
      {"simulate --pty --count 0 --faults inf", "--faults"},
      {"--decimal \"\\;\" replay x", "--decimal"},
      {"frobnicate", "unknown command"},
      {"--mqtt broker:0 monitor", "--mqtt: the port must be a number from 1 to 65535"},
      {"--mqtt \":1883\" monitor", "--mqtt takes HOST[:PORT]"},
      {"--mqtt", "--mqtt needs a value"},
      {"--mqtt broker replay x.bin", "--mqtt is for the window and monitor"},
      {"--http 8O80 monitor", "--http takes [ADDR:]PORT: '8O80' is no [ADDR:]PORT"},
      {"--http 0.0.0.0:70000 monitor", "--http takes [ADDR:]PORT"},
      {"--http", "--http needs a value"},
      {"--http 8080 export x.txt", "--http is for the window and monitor"},
  };
  for (const auto& c : calls) {
    const auto errFile = dir / "err.txt";
    EXPECT_EQ(run(c.args, errFile).status, 2) << c.args;
    EXPECT_NE(readFile(errFile).find(c.message), std::string::npos)
        << c.args << " said: " << readFile(errFile);
  }
}

TEST_F(CliTest, HelpAndVersion) {
  EXPECT_EQ(run("--help").status, 0);
  EXPECT_NE(run("--help").out.find("replay CAPTURE"), std::string::npos);
  EXPECT_EQ(run("--version").out.rfind("incubator ", 0), 0u);
}

}  // namespace
