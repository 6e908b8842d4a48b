// incubator replay: a capture file through exactly the receive path that the serial port feeds.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/commands.h"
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
      if (auto v = r.value(a, error)) {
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
      out_ << ",\"t1\":" << jsonNumber(v.T1Values[index])
           << ",\"t2\":" << jsonNumber(v.T2Values[index])
           << ",\"t3\":" << jsonNumber(v.T3Values[index])
           << ",\"hm\":" << static_cast<int>(v.HmValues[index]);
    } else {
      out_ << ",\"t1\":null,\"t2\":null,\"t3\":null,\"hm\":null";
    }
    out_ << ",\"outs\":" << jsonString(get_outs(line));
    if (index < ValueArrays::kSlots)
      out_ << ",\"flag\":" << static_cast<int>(s.values().OutFlagValues[index]);
    else
      out_ << ",\"flag\":null";
    out_ << ",\"latches\":{\"t1\":" << int(s.latches.T1AlarmLatch)
         << ",\"t2\":" << int(s.latches.T2AlarmLatch) << ",\"hm\":" << int(s.latches.HmAlarmLatch)
         << "}}\n";
  }

  void paramsReceived(bool ok) override {
    if (!json_) return;
    const Station& s = *station_;
    out_ << "{\"type\":\"params\",\"ok\":" << (ok ? "true" : "false") << ",\"words\":[";
    for (std::size_t i = 0; i < s.params.words.size(); ++i)
      out_ << (i ? "," : "") << s.params.words[i];
    out_ << "],\"lread\":" << jsonString(s.params.Lread) << "}\n";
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

}  // namespace

int runReplay(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  ReplayOptions o;
  std::string error;
  if (!parseReplay(cl, o, error)) return failWith(err, error);
  std::string readError;
  const auto capture = readFileBytes(pathFromUtf8(o.capture), readError);
  if (!capture) {
    err << "incubator: cannot read capture file '" << o.capture << "': " << readError << "\n";
    return 2;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(capture->data()),
                                            capture->size());

  VectorReadingLog log;
  SystemClock clock;
  const Station* stationRef = nullptr;
  ReplayPrinter printer(out, o.json, stationRef);
  Station station({&log, &clock, nullptr, nullptr, &printer}, NumberFormat(cl.global.decimal));
  stationRef = &station;
  if (!loadStationSettings(cl.global, station, err)) return 2;
  if (o.noRound) station.options.RoundTemperatures = false;
  if (o.humidityOutput) station.outputChoice = OutputChoice::Humidity;
  // Replay writes no file: the station is given no daily log directory.

  std::span<const std::uint8_t> rest = bytes;
  while (!rest.empty()) {
    const std::size_t n = std::min(o.batch, rest.size());
    station.ComPort1RxChar(rest.first(n));
    rest = rest.subspan(n);
  }
  out.flush();
  return 0;
}

}  // namespace inc::cli
