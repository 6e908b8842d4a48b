#include "core/config/command_line.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "core/http/http_config.h"
#include "core/mqtt/mqtt_config.h"
#include "core/text/number_format.h"

namespace inc {

const char* const kUsage =
    "Usage: incubator [--data-dir DIR] [--decimal SEP] [--mqtt HOST[:PORT]] [--http [ADDR:]PORT]\n"
    "                 [--demo] [LOGFILE]\n"
    "       incubator [--data-dir DIR] [--decimal SEP] COMMAND [options]\n"
    "\n"
    "Without a command the program opens its window; --demo connects it to a built-in\n"
    "simulated controller. LOGFILE (a name with a '/' or a '.' in it, which no command has)\n"
    "is opened in the window as File > Open opens a log.\n"
    "\n"
    "Commands:\n"
    "  replay CAPTURE [--batch N] [--no-round] [--humidity-output] [--json]\n"
    "      decode the raw bytes of a capture file and print the reading lines\n"
    "  analyze LOGFILE --kind L|H|D|N|Z|O|A\n"
    "      list when a controller output switched, from a log file\n"
    "  export LOGFILE [--output FILE]\n"
    "      write the readings of a log file as CSV (line = index in the log, from 0)\n"
    "  monitor [--port NAME] [--list-ports]\n"
    "      watch the controller without a window; alarms go to stderr; --list-ports\n"
    "      prints the serial ports (stable /dev/serial/by-id names first) and exits\n"
    "  simulate (--pty | --port NAME | --output FILE) [--interval MS] [--count N]\n"
    "           [--seed S] [--faults RATE]\n"
    "      act as a controller: send telemetry frames\n"
    "\n"
    "Global options:\n"
    "  --data-dir DIR   where incubator.ini and log/ live (default: beside the program when\n"
    "                   it may write there, else ~/.local/share/incubator)\n"
    "  --decimal SEP    decimal separator, ',' or '.' (default: the locale's)\n"
    "  --mqtt HOST[:PORT]  publish readings and alarms to this MQTT broker (the window and\n"
    "                   monitor; over the \"Mqtt\" section of incubator.ini)\n"
    "  --http [ADDR:]PORT  serve the read-only dashboard there (the window and monitor; PORT\n"
    "                   alone listens on 127.0.0.1; over the \"Http\" section of incubator.ini)\n"
    "  --help, --version\n";

std::optional<long long> parseWholeNumber(const std::string& text) {
  long long v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

int failWith(std::ostream& err, const std::string& message) {
  err << "incubator: " << message << "\n";
  return 2;
}

OptionRule flagOption(std::string name, bool& set) {
  return {std::move(name), false, [&set](const std::string&) -> Status {
            set = true;
            return {};
          }};
}

Status readOptions(const std::vector<std::string>& args, const OptionTable& table) {
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string& word = args[at];
    const auto rule = std::find_if(table.options.begin(), table.options.end(),
                                   [&](const OptionRule& r) { return r.name == word; });
    Status taken;
    if (rule != table.options.end()) {
      if (!rule->takesValue) taken = rule->apply({});
      else if (++at == args.size()) taken = Failure{"option " + word + " needs a value"};
      else taken = rule->apply(args[at]);
    } else if (!table.operand) {
      taken = Failure{table.command + ": unknown argument " + word};
    } else if (!word.empty() && word[0] == '-') {
      taken = Failure{table.command + ": unknown option " + word};
    } else {
      taken = table.operand(word);
    }
    if (!taken) return taken;
  }
  return {};
}

std::function<Status(const std::string&)> oneOperand(std::string& into, const std::string& command,
                                                     const std::string& what) {
  return [&into, command, what](const std::string& word) -> Status {
    if (!into.empty()) return Failure{command + ": only one " + what + ", got '" + word + "' too"};
    into = word;
    return {};
  };
}

Result<long long> wholeNumberValue(const std::string& option, const std::string& value, long long least) {
  const auto n = parseWholeNumber(value);
  if (n && *n >= least) return *n;
  const std::string bound = least > 0 ? " of at least " + std::to_string(least) : "";
  return Failure{option + " takes a whole number" + bound + ", not '" + value + "'"};
}

namespace {

// The window's LOGFILE and a command are both plain words: a log file is told by its name
// ("2026-12-15.txt", "log/x", a desktop's absolute path), which no command has.
bool namesAFile(const std::string& word) { return word.find_first_of("/.") != std::string::npos; }

}  // namespace

Result<CommandLine> parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  std::string error;  // non-empty: the line was not understood
  cl.global.decimal = NumberFormat::localeSeparator();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto needValue = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string("option ") + name + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (a == "--data-dir") {
      if (auto v = needValue("--data-dir")) cl.global.dataDir = *v;
    } else if (a == "--decimal") {
      if (auto v = needValue("--decimal")) {
        if (*v == "," || *v == ".") {
          cl.global.decimal = (*v)[0];
          cl.global.decimalGiven = true;
        } else error = "--decimal takes ',' or '.', not '" + *v + "'";
      }
    } else if (a == "--mqtt") {
      if (auto v = needValue("--mqtt")) {
        MqttConfig check;
        const Status host = applyMqttOption(check, *v);
        if (host) cl.global.mqtt = *v;
        else error = host.error();
      }
    } else if (a == "--http") {
      if (auto v = needValue("--http")) {
        if (const auto listen = parseListen(*v)) cl.global.http = *v;
        else error = "--http takes [ADDR:]PORT: " + listen.error();
      }
    } else if (cl.command.empty() && (a == "--help" || a == "-h")) {
      cl.help = true;
    } else if (cl.command.empty() && a == "--version") {
      cl.version = true;
    } else if (cl.command.empty() && a == "--demo") {
      cl.demo = true;
    } else if (cl.command.empty() && !a.empty() && a[0] != '-' && namesAFile(a)) {
      if (cl.logFile) error = "one log file at a time: " + *cl.logFile + " and " + a;
      cl.logFile = a;
    } else if (cl.command.empty() && !a.empty() && a[0] != '-') {
      cl.command = a;
    } else if (!cl.command.empty()) {
      cl.args.push_back(a);
    } else {
      error = "unknown option " + a;
    }
    if (!error.empty()) break;
  }
  if (error.empty() && cl.logFile && !cl.command.empty())
    error = "a log file is opened by the window, not by " + cl.command + ": " + *cl.logFile;
  if (error.empty() && cl.global.mqtt && !cl.command.empty() && cl.command != "monitor")
    error = "--mqtt is for the window and monitor, not " + cl.command;
  if (error.empty() && cl.global.http && !cl.command.empty() && cl.command != "monitor")
    error = "--http is for the window and monitor, not " + cl.command;
  if (!error.empty()) return Failure{error};
  return cl;
}

}  // namespace inc
