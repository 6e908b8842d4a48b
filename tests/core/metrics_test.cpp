// What /metrics shows, without a server: the exposition of a reading and of none, the counts the
// station's events add up to (through the dashboard's sink, as the run host wires it), the MQTT
// outbox's drops, and the reading's time in Unix seconds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/http/dashboard_hub.h"
#include "core/http/dashboard_sink.h"
#include "core/http/metrics.h"
#include "core/mqtt/mqtt_outbox.h"
#include "core/station/station.h"
#include "sample_reading.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::telemetryFrame;

// A fixed offset in place of the computer's zone, so the expected Unix times hold wherever the
// test runs: local 14:03:07 less 10800 s is 11:03:07 UTC.
int threeHoursEast(const LocalDateTime&) { return 3 * 3600; }

// T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  15.12.26 14:03:07_Проветривание_Лотки
const test::SampleReading kReading{
    {.t1 = 37.5, .t2 = 37.4, .t3 = 25.1, .hm = 55, .outputs = 0x12, .status = kVentilation},
    {2026, 12, 15, 14, 3, 7}};

// The exposition read back: each sample line's series (name and labels) to its value, and the
// families in the order their TYPE lines declare them, with the faults of its form.
struct Exposition {
  // Values stay as text, so a change in how a number is printed (37.5 against 37.50) shows up in
  // the comparison.
  std::map<std::string, std::string> samples;
  std::map<std::string, std::string> types;  // family -> gauge | counter
  std::map<std::string, std::string> helps;
  std::vector<std::string> faults;

  // Reads the text once, top to bottom, so a sample that precedes its family's HELP or TYPE line
  // is recorded as a fault even if the declaration follows later.
  explicit Exposition(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) {
        // Both prefixes are seven characters long, so what is left starts at the family name, and
        // the character at index 2 (H or T) tells the two kinds apart.
        std::istringstream words(line.substr(7));
        std::string name, rest;
        words >> name;
        // std::ws eats the space after the name; the rest of the line is kept with its inner
        // spaces, as help texts have them.
        std::getline(words >> std::ws, rest);
        auto& table = line[2] == 'H' ? helps : types;
        if (table.contains(name)) faults.push_back("declared twice: " + line);
        table[name] = rest;
        continue;
      }
      // The value follows the last space, not the first: label values such as "Звуковая
      // сигнализация" contain spaces themselves.
      const auto space = line.rfind(' ');
      const std::string series = line.substr(0, space);
      // For a series without labels find gives npos, and substr then returns the whole name.
      const std::string family = series.substr(0, series.find('{'));
      if (!types.contains(family)) faults.push_back("no TYPE before " + line);
      if (!helps.contains(family)) faults.push_back("no HELP before " + line);
      samples[series] = line.substr(space + 1);
    }
    // getline returns the last line alike with or without its line feed, so the ending has to be
    // checked on the text itself.
    if (!text.empty() && text.back() != '\n') faults.push_back("no line feed at the end");
  }
  // A family counts as present if it is merely declared, so a HELP or TYPE line left without
  // samples is found too.
  bool hasFamily(const std::string& name) const {
    if (types.contains(name) || helps.contains(name)) return true;
    for (const auto& [series, value] : samples)
      if (series.substr(0, series.find('{')) == name) return true;
    return false;
  }
};

std::string exposition(const MetricsBoard& board, std::string_view version = "1.2.3") {
  std::string text;
  board.appendText(text, version);
  return text;
}

// The whole map is compared, so an extra or a missing series fails as well as a wrong value.
// Outputs 0x12 has bits 1 and 4 set, hence the ones at output="1" and output="4".
TEST(MetricsExposition, AReadingShowsItsValuesOutputsAndTimeBesideTheLatchesAndCounts) {
  MetricsBoard board(threeHoursEast);
  board.reading(kReading);
  board.port(true);
  const Exposition e(exposition(board));
  EXPECT_TRUE(e.faults.empty()) << ::testing::PrintToString(e.faults);

  // clang-format off
  const std::map<std::string, std::string> expected = {
      {R"(incubator_temperature_celsius{sensor="t1"})", "37.5"},
      {R"(incubator_temperature_celsius{sensor="t2"})", "37.4"},
      {R"(incubator_temperature_celsius{sensor="t3"})", "25.1"},
      {"incubator_humidity_percent", "55"},
      {R"(incubator_output_on{output="0",name="Звуковая сигнализация"})", "0"},
      {R"(incubator_output_on{output="1",name="Включение вывода нагрев воды"})", "1"},
      {R"(incubator_output_on{output="2",name="Разность между Т1 и Т2"})", "0"},
      {R"(incubator_output_on{output="3",name="Увлажнение включено"})", "0"},
      {R"(incubator_output_on{output="4",name="Движение"})", "1"},
      {R"(incubator_output_on{output="5",name="Реверс"})", "0"},
      {R"(incubator_output_on{output="6",name="Включение вывода аварийного охлаждения"})", "0"},
      {R"(incubator_output_on{output="7",name="Включение вывода аварийного реле"})", "0"},
      {"incubator_last_reading_timestamp_seconds", "1797332587"},  // 2026-12-15 11:03:07 UTC
      {R"(incubator_alarm{value="t1"})", "0"},
      {R"(incubator_alarm{value="t2"})", "0"},
      {R"(incubator_alarm{value="hm"})", "0"},
      {R"(incubator_alarm{value="nodata"})", "0"},
      {"incubator_port_open", "1"},
      {"incubator_readings_total", "1"},
      {"incubator_frames_crc_mismatch_total", "0"},
      {"incubator_frames_ignored_total", "0"},
      {"incubator_log_write_failures_total", "0"},
      {"incubator_mqtt_dropped_total", "0"},
      {R"(incubator_build_info{version="1.2.3"})", "1"},
  };
  // clang-format on
  EXPECT_EQ(e.samples, expected);

  // The name decides the expected type: whatever ends in _total must be a counter, the rest
  // gauges.
  for (const auto& [family, type] : e.types)
    EXPECT_EQ(type, family.ends_with("_total") ? "counter" : "gauge") << family;
  for (const auto& [family, help] : e.helps) EXPECT_FALSE(help.empty()) << family;
}

// A zero here would look like a measured 0 degrees or 0 percent. The counts, the port and the
// latches have a true value from the start, so they are shown as 0.
TEST(MetricsExposition, BeforeTheFirstReadingTheReadingsSeriesAreAbsentNotZero) {
  MetricsBoard board(threeHoursEast);
  const Exposition e(exposition(board));
  EXPECT_TRUE(e.faults.empty()) << ::testing::PrintToString(e.faults);
  for (const char* family : {"incubator_temperature_celsius", "incubator_humidity_percent", "incubator_output_on",
                             "incubator_last_reading_timestamp_seconds"})
    EXPECT_FALSE(e.hasFamily(family)) << family;
  EXPECT_EQ(e.samples.at("incubator_readings_total"), "0");
  EXPECT_EQ(e.samples.at("incubator_port_open"), "0");
  EXPECT_EQ(e.samples.at(R"(incubator_alarm{value="nodata"})"), "0");
}

TEST(MetricsExposition, TemperaturesShowAsTheReadingHoldsThemRoundedOrNot) {
  MetricsBoard board(threeHoursEast);
  // 37.4375 and -0.0625 are whole sixteenths (599/16 and -1/16), exact in binary, so all four
  // decimals can be compared as text. The humidity of 0 is a real value and must appear, unlike
  // before the first reading.
  const test::SampleReading unrounded{{.t1 = 37.4375, .t2 = -0.0625, .t3 = -5.5, .hm = 0, .roundTemperatures = false},
                                      {2026, 12, 15, 14, 3, 7}};
  board.reading(unrounded);
  const Exposition e(exposition(board));
  EXPECT_EQ(e.samples.at(R"(incubator_temperature_celsius{sensor="t1"})"), "37.4375");
  EXPECT_EQ(e.samples.at(R"(incubator_temperature_celsius{sensor="t2"})"), "-0.0625");
  EXPECT_EQ(e.samples.at(R"(incubator_temperature_celsius{sensor="t3"})"), "-5.5");
  EXPECT_EQ(e.samples.at("incubator_humidity_percent"), "0");
}

TEST(MetricsExposition, ALabelValueIsQuotedAsTheFormatWants) {
  MetricsBoard board;
  const Exposition e(exposition(board, "2.0 \"rc\" \\ x\ny"));
  EXPECT_EQ(e.samples.count(R"(incubator_build_info{version="2.0 \"rc\" \\ x\ny"})"), 1u)
      << exposition(board, "2.0 \"rc\" \\ x\ny");
}

// The station fed real frames, its events passed to the dashboard's sink as the run host does.
struct MetricsRig : test::StationRig {
  DashboardHub hub{DashboardHub::kHeldReadings, threeHoursEast};
  // Filled in the constructor, because the sink needs the station's readout while the station
  // needs its observer when it is built.
  std::unique_ptr<DashboardSink> sink;
  struct Forward final : StationObserver {
    // Points at the owner rather than at the sink, so the observer can be handed over before a
    // sink exists. The calls below dereference it unchecked: the sink must be made before the
    // first event.
    std::unique_ptr<DashboardSink>* to;
    void readingTaken(const TakenReading& r) override { (*to)->readingTaken(r); }
    void latchesChanged(const AlarmLatches& l) override { (*to)->latchesChanged(l); }
    void crcMismatch() override { (*to)->crcMismatch(); }
    void packetIgnored(std::uint8_t kind) override { (*to)->packetIgnored(kind); }
    void logWriteFailed() override { (*to)->logWriteFailed(); }
  } forward;
  // This station, not anything else in the base rig, reports to the forwarder, so the tests must
  // drive this one. It borrows the base's log, clock and other parts.
  Station observed{{.log = &log,
                    .clock = &clock,
                    .display = &display,
                    .timers = &timers,
                    .observer = &forward,
                    .dialogs = &dialogs,
                    .serial = &link,
                    .sound = &sound},
                   NumberFormat(',')};
  test::TempDir tmp;

  // The sink is in place before the station is given its directory, so whatever the station
  // reports from then on has a receiver.
  MetricsRig() {
    forward.to = &sink;
    sink = std::make_unique<DashboardSink>(observed.readout(), hub);
    observed.setDailyLogDirectory(tmp / "log");
  }
  // Takes a fresh exposition at each call, so it shows the state at that moment. "(absent)" keeps
  // a missing series apart from one at 0.
  std::string value(const std::string& series) const {
    const Exposition e(exposition(hub.metrics()));
    return e.samples.contains(series) ? e.samples.at(series) : "(absent)";
  }
};

TEST(MetricsFromTheStation, FramesAreCountedAsTheStationJudgesThem) {
  MetricsRig rig;
  auto bad = test::exampleFrame();
  bad[4] ^= 0x01;  // a data byte changed: the CRC no longer matches
  rig.observed.receive(bad);
  // encodeFrame gives these bytes a matching CRC, so the frame passes that check and is refused
  // for its kind: it counts as ignored, not as a mismatch.
  rig.observed.receive(encodeFrame(std::vector<std::uint8_t>(5, 0)));  // a kind the program does not know
  rig.observed.receive(test::exampleFrame());
  rig.observed.receive(test::exampleFrame());

  EXPECT_EQ(rig.value("incubator_frames_crc_mismatch_total"), "1");
  EXPECT_EQ(rig.value("incubator_frames_ignored_total"), "1");
  EXPECT_EQ(rig.value("incubator_readings_total"), "2");
  EXPECT_EQ(rig.value(R"(incubator_temperature_celsius{sensor="t2"})"), "37.4");  // rounded as the line shows it
  EXPECT_EQ(rig.value("incubator_last_reading_timestamp_seconds"), "1734160530");  // 14.12.24 10:15:30 at UTC+3
}

TEST(MetricsFromTheStation, AnAlarmShowsWhileLatchedAndGoesWithTheReset) {
  MetricsRig rig;
  rig.observed.receive(telemetryFrame(0, 0, 0, 598, 251, 55));  // T1 far below its band
  EXPECT_EQ(rig.value(R"(incubator_alarm{value="t1"})"), "1");
  EXPECT_EQ(rig.value(R"(incubator_alarm{value="hm"})"), "0");
  // The reading is good again, yet the alarm stays at 1 until the operator's reset; the metric
  // follows the latch, not the latest value.
  rig.observed.receive(test::exampleFrame());  // back in the band: the latch holds
  EXPECT_EQ(rig.value(R"(incubator_alarm{value="t1"})"), "1");
  rig.observed.resetAlarms();
  EXPECT_EQ(rig.value(R"(incubator_alarm{value="t1"})"), "0");
}

TEST(MetricsFromTheStation, EveryFailedWriteOfTheDaysFileIsCounted) {
  MetricsRig rig;
  rig.observed.receive(test::exampleFrame());
  // A directory under the day's file name makes opening that file for writing fail, on each
  // platform and for each user.
  fs::create_directories(rig.tmp / "log" / "2024-12-14.txt");  // a directory where the file should be
  rig.observed.savePending();
  rig.observed.savePending();
  EXPECT_EQ(rig.value("incubator_log_write_failures_total"), "2");  // the operator is told once, both count
  fs::remove(rig.tmp / "log" / "2024-12-14.txt");
  // With the obstacle gone this write succeeds; the total stays at 2, since a counter must not
  // fall back on success.
  rig.observed.savePending();
  EXPECT_EQ(rig.value("incubator_log_write_failures_total"), "2");
}

TEST(MetricsFromTheStation, TheMqttOutboxsDropsAreAskedAtEachScrape) {
  MetricsBoard board;
  MqttOutbox outbox(2);
  // The callback holds the outbox by reference, so the board may be asked for its text only while
  // the outbox lives.
  board.countMqttDropsFrom([&outbox] { return outbox.droppedTotal(); });
  // Room for two and five pushed: three go. The later push meets a full outbox again, which makes
  // four.
  for (int i = 0; i < 5; ++i) outbox.pushReading("{}");
  EXPECT_EQ(Exposition(exposition(board)).samples.at("incubator_mqtt_dropped_total"), "3");
  (void)outbox.takeDropped();  // the client's notices take their share; the total stays
  outbox.pushReading("{}");
  EXPECT_EQ(Exposition(exposition(board)).samples.at("incubator_mqtt_dropped_total"), "4");
}

struct UnixTimeCase {
  const char* name;
  LocalDateTime local;
  // Seconds east of UTC; the Unix time is the local time less this offset.
  int offset;
  std::int64_t unix;
};

class UnixTimeTest : public ::testing::TestWithParam<UnixTimeCase> {};

// West of UTC the subtraction adds: 31.12.2024 22:00 at -5 hours is 03:00 UTC on 1.1.2025, so day,
// month and year all carry over. The leap day case ends one second before 1.3.2024.
TEST_P(UnixTimeTest, LocalTimeAndOffsetGiveUnixSeconds) {
  EXPECT_EQ(unixSeconds(GetParam().local, GetParam().offset), GetParam().unix);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Metrics, UnixTimeTest, ::testing::Values(
    UnixTimeCase{"EastOfUtc", {2024, 12, 14, 10, 15, 30}, 3 * 3600, 1734160530},
    UnixTimeCase{"WestOfUtcIntoTheNextYear", {2024, 12, 31, 22, 0, 0}, -5 * 3600, 1735700400},
    UnixTimeCase{"LeapDayLastSecond", {2024, 2, 29, 23, 59, 59}, 0, 1709251199}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace inc
