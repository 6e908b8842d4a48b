// incubator replay: a capture file through exactly the receive path that the serial port feeds.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/station_setup.h"
#include "core/log/log_files.h"
#include "core/station/station.h"
#include "core/text/json.h"
#include "core/text/paths.h"

namespace inc::cli {
namespace {

struct ReplayOptions {
  std::string capture;
  std::size_t batch = 1;
  bool noRound = false;
  bool humidityOutput = false;
  bool json = false;
};

Result<ReplayOptions> parseReplay(const CommandLine& cl) {
  ReplayOptions o;
  const OptionTable table{"replay",
                          {{"--batch", true,
                            [&](const std::string& v) -> Status {
                              const auto n = wholeNumberValue("--batch", v, 1);
                              if (!n) return Failure{n.error()};
                              o.batch = static_cast<std::size_t>(*n);
                              return {};
                            }},
                           flagOption("--no-round", o.noRound),
                           flagOption("--humidity-output", o.humidityOutput),
                           flagOption("--json", o.json)},
                          oneOperand(o.capture, "replay", "capture file")};
  if (Status read = readOptions(cl.args, table); !read) return Failure{read.error()};
  if (o.capture.empty()) return Failure{"replay: name the capture file"};
  return o;
}

// The real clock: reading lines carry the moment they are decoded, as in live operation.
class ReplayPrinter final : public StationObserver {
 public:
  ReplayPrinter(std::ostream& out, bool json, const Station*& station)
      : out_(out), json_(json), station_(station) {}

  void readingTaken(const TakenReading& reading) override {
    if (!json_) {
      out_ << reading.line << '\n';
      return;
    }
    const Station& s = *station_;
    const std::size_t index = reading.index;
    out_ << "{\"type\":\"reading\",\"index\":" << index
         << ",\"line\":" << jsonString(reading.line, JsonControls::ShortForms);
    if (index < ValueArrays::kSlots) {
      const auto& v = s.values();
      out_ << ",\"t1\":" << jsonNumber(v.T1Values[index]) << ",\"t2\":" << jsonNumber(v.T2Values[index])
           << ",\"t3\":" << jsonNumber(v.T3Values[index])
           << ",\"hm\":" << static_cast<int>(v.HmValues[index]);
    } else {
      out_ << ",\"t1\":null,\"t2\":null,\"t3\":null,\"hm\":null";
    }
    const auto outs = outText(reading.values.outputs);
    out_ << ",\"outs\":" << jsonString({outs.data(), outs.size()}, JsonControls::ShortForms);
    if (index < ValueArrays::kSlots)
      out_ << ",\"flag\":" << static_cast<int>(s.values().OutFlagValues[index]);
    else out_ << ",\"flag\":null";
    const AlarmLatches& l = reading.latches;
    out_ << ",\"latches\":{\"t1\":" << int(l.T1AlarmLatch) << ",\"t2\":" << int(l.T2AlarmLatch)
         << ",\"hm\":" << int(l.HmAlarmLatch) << "}}\n";
  }

  void paramsReceived(bool ok) override {
    if (!json_) return;
    const Station& s = *station_;
    out_ << "{\"type\":\"params\",\"ok\":" << (ok ? "true" : "false") << ",\"words\":[";
    for (std::size_t i = 0; i < s.params().words.size(); ++i) out_ << (i ? "," : "") << s.params().words[i];
    out_ << "],\"lread\":" << jsonString(s.params().Lread, JsonControls::ShortForms) << "}\n";
  }

  void crcMismatch() override {
    if (json_) out_ << "{\"type\":\"crc_mismatch\"}\n";
  }

  void packetIgnored(std::uint8_t kind) override {
    if (json_) out_ << "{\"type\":\"ignored\",\"kind\":" << int(kind) << "}\n";
  }

 private:
  std::ostream& out_;
  bool json_;
  const Station*& station_;
};

// Feeds the file through the station in batches of `batch` bytes, as they arrive; only one
// buffer is held. A batch larger than the buffer goes in the buffer's pieces: the receive path
// tests every byte as it is stored, so the pieces decode exactly as the whole batch would.
Status feedInBatches(InputFile& in, std::size_t batch, Station& station, std::ostream& out) {
  constexpr std::size_t kBuffer = 1 << 16;
  const std::size_t piece = std::min(batch, kBuffer);
  std::vector<std::uint8_t> buffer(kBuffer - kBuffer % piece);
  std::size_t have = 0;
  auto feed = [&](std::size_t count) {
    for (std::size_t at = 0; at < count; at += piece)
      station.receive(std::span(buffer).subspan(at, std::min(piece, count - at)));
  };
  for (;;) {
    const Result<std::size_t> n =
        in.read({reinterpret_cast<char*>(buffer.data()) + have, buffer.size() - have});
    if (!n) return Failure{n.error()};
    if (*n == 0) break;
    have += *n;
    const std::size_t whole = have - have % piece;
    feed(whole);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole),
              buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.begin());
    have -= whole;
    if (!out) return {};  // nobody takes the lines: reading on would be for nothing
  }
  feed(have);  // the last batch may be shorter
  return {};
}

}  // namespace

int runReplay(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const auto parsed = parseReplay(cl);
  if (!parsed) return failWith(err, parsed.error());
  const ReplayOptions& o = *parsed;
  const auto cannotRead = [&](const Status& why) {
    return failWith(err, "cannot read capture file '" + o.capture + "': " + why.error());
  };
  InputFile capture;
  if (const Status opened = capture.open(o.capture, err); !opened) return cannotRead(opened);

  VectorReadingLog log;
  SystemClock clock;
  const Station* stationRef = nullptr;
  ReplayPrinter printer(out, o.json, stationRef);
  Station station({.log = &log, .clock = &clock, .observer = &printer}, NumberFormat(cl.global.decimal));
  stationRef = &station;
  if (!loadStationSettings(cl.global, station, err)) return 2;
  if (o.noRound) {
    Options options = station.options();
    options.RoundTemperatures = false;
    station.applyOptions(options);
  }
  if (o.humidityOutput) station.graph().chooseOutput(OutputChoice::Humidity);  // as the chart's menu would
  // Replay writes no file: the station is given no daily log directory.

  if (const Status fed = feedInBatches(capture, o.batch, station, out); !fed) return cannotRead(fed);
  out.flush();
  if (!out) return failWith(err, "cannot write the replay to standard output");
  return 0;
}

}  // namespace inc::cli
