// incubator replay: a capture file through exactly the receive path that the serial port feeds.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/json.h"
#include "cli/station_setup.h"
#include "core/log/log_files.h"
#include "core/station.h"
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

bool parseReplay(const CommandLine& cl, ReplayOptions& o, std::string& error) {
  ArgReader r(cl.args);
  while (!r.done() && error.empty()) {
    const std::string a = r.take();
    if (a == "--batch") {
      const auto v = r.value(a);
      if (!v) {
        error = v.error();
      } else {
        auto n = parseWholeNumber(*v);
        if (!n || *n < 1) error = "--batch takes a whole number of at least 1, not '" + *v + "'";
        else o.batch = static_cast<std::size_t>(*n);
      }
    } else if (a == "--no-round") o.noRound = true;
    else if (a == "--humidity-output") o.humidityOutput = true;
    else if (a == "--json") o.json = true;
    else if (!a.empty() && a[0] == '-') error = "replay: unknown option " + a;
    else if (o.capture.empty()) o.capture = a;
    else error = "replay: only one capture file, got '" + a + "' too";
  }
  if (error.empty() && o.capture.empty()) error = "replay: name the capture file";
  return error.empty();
}

// The real clock: reading lines carry the moment they are decoded, as in live operation.
class ReplayPrinter final : public StationObserver {
 public:
  ReplayPrinter(std::ostream& out, bool json, const Station*& station)
      : out_(out), json_(json), station_(station) {}

  void readingAppended(std::size_t index, std::string_view line) override {
    if (!json_) {
      out_ << line << '\n';
      return;
    }
    const Station& s = *station_;
    out_ << "{\"type\":\"reading\",\"index\":" << index << ",\"line\":" << jsonString(line);
    if (index < ValueArrays::kSlots) {
      const auto& v = s.values();
      out_ << ",\"t1\":" << jsonNumber(v.T1Values[index]) << ",\"t2\":" << jsonNumber(v.T2Values[index])
           << ",\"t3\":" << jsonNumber(v.T3Values[index])
           << ",\"hm\":" << static_cast<int>(v.HmValues[index]);
    } else {
      out_ << ",\"t1\":null,\"t2\":null,\"t3\":null,\"hm\":null";
    }
    out_ << ",\"outs\":" << jsonString(get_outs(line));
    if (index < ValueArrays::kSlots)
      out_ << ",\"flag\":" << static_cast<int>(s.values().OutFlagValues[index]);
    else out_ << ",\"flag\":null";
    out_ << ",\"latches\":{\"t1\":" << int(s.latches().T1AlarmLatch)
         << ",\"t2\":" << int(s.latches().T2AlarmLatch) << ",\"hm\":" << int(s.latches().HmAlarmLatch)
         << "}}\n";
  }

  void paramsReceived(bool ok) override {
    if (!json_) return;
    const Station& s = *station_;
    out_ << "{\"type\":\"params\",\"ok\":" << (ok ? "true" : "false") << ",\"words\":[";
    for (std::size_t i = 0; i < s.params().words.size(); ++i) out_ << (i ? "," : "") << s.params().words[i];
    out_ << "],\"lread\":" << jsonString(s.params().Lread) << "}\n";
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
bool feedInBatches(InputFile& in, std::size_t batch, Station& station, std::ostream& out,
                   std::string& error) {
  constexpr std::size_t kBuffer = 1 << 16;
  const std::size_t piece = std::min(batch, kBuffer);
  std::vector<std::uint8_t> buffer(kBuffer - kBuffer % piece);
  std::size_t have = 0;
  auto feed = [&](std::size_t count) {
    for (std::size_t at = 0; at < count; at += piece)
      station.receive(std::span(buffer).subspan(at, std::min(piece, count - at)));
  };
  for (;;) {
    const long long n = in.read({reinterpret_cast<char*>(buffer.data()) + have, buffer.size() - have}, error);
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    const std::size_t whole = have - have % piece;
    feed(whole);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole),
              buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.begin());
    have -= whole;
    if (!out) return true;  // nobody takes the lines: reading on would be for nothing
  }
  feed(have);  // the last batch may be shorter
  return true;
}

}  // namespace

int runReplay(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  ReplayOptions o;
  std::string error;
  if (!parseReplay(cl, o, error)) return failWith(err, error);
  InputFile capture;
  if (!capture.open(o.capture, err, error)) {
    err << "incubator: cannot read capture file '" << o.capture << "': " << error << "\n";
    return 2;
  }

  VectorReadingLog log;
  SystemClock clock;
  const Station* stationRef = nullptr;
  ReplayPrinter printer(out, o.json, stationRef);
  Station station({&log, &clock, nullptr, nullptr, &printer}, NumberFormat(cl.global.decimal));
  stationRef = &station;
  if (!loadStationSettings(cl.global, station, err)) return 2;
  if (o.noRound) {
    Options options = station.options();
    options.RoundTemperatures = false;
    station.applyOptions(options);
  }
  if (o.humidityOutput) station.graph().PmenuHumidityClick();  // as the chart's menu would
  // Replay writes no file: the station is given no daily log directory.

  if (!feedInBatches(capture, o.batch, station, out, error)) {
    err << "incubator: cannot read capture file '" << o.capture << "': " << error << "\n";
    return 2;
  }
  out.flush();
  if (!out) return failWith(err, "cannot write the replay to standard output");
  return 0;
}

}  // namespace inc::cli
