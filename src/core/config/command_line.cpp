/*
 * Turns the program's arguments into one CommandLine, and supplies the option reader and value
 * checks that a command can use for its own words. parseCommandLine builds a table whose handlers
 * write into the CommandLine, runs readOptions over the words, then checks the result as a whole.
 * The same word can mean different things by position: until a command is named it is the
 * window's, afterwards it is collected in args. Global options are taken out on either side of the
 * command. Handlers report trouble as a failed Status, which travels back unchanged to the caller.
 */
#include "core/config/command_line.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <utility>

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

// The whole text must be a decimal number: "12" gives 12, while "12x", " 12", "+12" and "" give
// nullopt. A leading minus is accepted, and a number too large for long long is refused, not
// clipped.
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

// The handler keeps a reference to `set`, so that variable must outlive the table the rule is put
// in.
OptionRule flagOption(std::string name, bool& set) {
  return {std::move(name), false, [&set](const std::string&) -> Status {
            set = true;
            return {};
          }};
}

// Options are looked up by exact name, so "--batch=5" does not match "--batch". A value is the
// next word whatever it looks like, even one that begins with '-'. Handlers run as their words are
// met, so those before a failure have already stored their results.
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
      // Without an operand taker this branch comes before the '-' test, so an unlisted option is
      // also called an unknown argument here.
      taken = Failure{table.command + ": unknown argument " + word};
    } else if (!word.empty() && word[0] == '-') {
      taken =
          table.otherOption ? table.otherOption(word) : Failure{table.command + ": unknown option " + word};
    } else {
      // An empty word gets here too, so the operand taker has to cope with "".
      taken = table.operand(word);
    }
    if (!taken) return taken;
  }
  return {};
}

// The returned function copies the texts for its message but refers to `into`, which must outlive
// it. `into` should start empty, because being non-empty is how a second word is recognized.
std::function<Status(const std::string&)> oneOperand(std::string& into, const std::string& command,
                                                     const std::string& what) {
  return [&into, command, what](const std::string& word) -> Status {
    if (!into.empty()) return Failure{command + ": only one " + what + ", got '" + word + "' too"};
    into = word;
    return {};
  };
}

// The bound is named only when it is above 0. With `least` 0, "-1" is refused simply as not being
// a whole number.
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

// The options every face of the program takes, wherever they stand on the line.
std::vector<OptionRule> globalOptions(GlobalOptions& g) {
  // Each handler holds a reference to `g`, so the rules must not be used after it is gone.
  return {
      {"--data-dir", true,
       [&g](const std::string& dir) -> Status {
         g.dataDir = dir;
         return {};
       }},
      {"--decimal", true,
       [&g](const std::string& mark) -> Status {
         // Exactly one character passes this test, which is what makes mark[0] below valid.
         if (mark != "," && mark != ".") return Failure{"--decimal takes ',' or '.', not '" + mark + "'"};
         g.decimal = mark[0];
         g.decimalGiven = true;
         return {};
       }},
      {"--mqtt", true,
       [&g](const std::string& broker) -> Status {
         // The broker text is tried on a scratch config, so a bad one fails while the command line
         // is read. Only the text is kept in the options.
         MqttConfig check;
         if (Status host = applyMqttOption(check, broker); !host) return host;
         g.mqtt = broker;
         return {};
       }},
      {"--http", true,
       [&g](const std::string& listen) -> Status {
         // The parsed result is used only for its error; the option keeps the text as it was
         // given.
         if (const auto parsed = parseListen(listen); !parsed)
           return Failure{"--http takes [ADDR:]PORT: " + parsed.error()};
         g.http = listen;
         return {};
       }},
  };
}

// A word of the line that belongs to the command once one has been named.
Status commandsWord(CommandLine& cl, const std::string& word) {
  cl.args.push_back(word);
  return {};
}

// The window's own flags: before a command they are the window's, after one the command's words.
OptionRule windowFlag(const std::string& name, bool CommandLine::*flag, CommandLine& cl) {
  // The name is captured by copy because the handler may have to pass it on as a word: in "analyze
  // --help" the flag stays false and "--help" goes into args.
  return {name, false, [name, flag, &cl](const std::string&) -> Status {
            if (!cl.command.empty()) return commandsWord(cl, name);
            cl.*flag = true;
            return {};
          }};
}

// An option of no table: unknown before a command, the command's own after it.
Status otherOption(CommandLine& cl, const std::string& word) {
  if (!cl.command.empty()) return commandsWord(cl, word);
  return Failure{"unknown option " + word};
}

// A plain word: before a command, the window's log file or the command itself.
Status plainWord(CommandLine& cl, const std::string& word) {
  // The first plain word without '/' or '.' becomes the command, and later plain words are its
  // arguments. In "replay cap.bin", "replay" is the command and "cap.bin" lands in args although
  // it looks like a file name.
  if (!cl.command.empty()) return commandsWord(cl, word);
  // An empty word can be neither a command nor a file. Stored as the command it would look like no
  // command at all, since "" stands for the window.
  if (word.empty()) return otherOption(cl, word);
  if (!namesAFile(word)) {
    cl.command = word;
    return {};
  }
  if (cl.logFile) return Failure{"one log file at a time: " + *cl.logFile + " and " + word};
  cl.logFile = word;
  return {};
}

// What only the window takes (a log file) and what only the window and monitor take (--mqtt,
// --http) refused to the other commands.
Status fitsTheCommand(const CommandLine& cl) {
  // This can only be judged once the whole line is read, because --mqtt and --http may stand
  // before or after the command's name.
  if (cl.command.empty()) return {};
  if (cl.logFile)
    return Failure{"a log file is opened by the window, not by " + cl.command + ": " + *cl.logFile};
  if (cl.command == "monitor") return {};
  if (cl.global.mqtt) return Failure{"--mqtt is for the window and monitor, not " + cl.command};
  if (cl.global.http) return Failure{"--http is for the window and monitor, not " + cl.command};
  return {};
}

}  // namespace

Result<CommandLine> parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  // Set before the words are read, so that --decimal replaces the locale's separator.
  cl.global.decimal = NumberFormat::localeSeparator();
  // The handlers refer to the local `cl`, so the table must not outlive this call. The command
  // name is left empty because with both takers given readOptions does not use it in a message.
  OptionTable table{"", globalOptions(cl.global), [&cl](const std::string& w) { return plainWord(cl, w); },
                    [&cl](const std::string& w) { return otherOption(cl, w); }};
  for (const auto& [name, flag] :
       {std::pair{"--help", &CommandLine::help}, std::pair{"-h", &CommandLine::help},
        std::pair{"--version", &CommandLine::version}, std::pair{"--demo", &CommandLine::demo}})
    table.options.push_back(windowFlag(name, flag, cl));
  // The test keeps argv + 1 from passing the end of the array when argc is 0.
  const std::vector<std::string> words =
      argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
  Status read = readOptions(words, table);
  if (read) read = fitsTheCommand(cl);
  if (!read) return Failure{read.error()};
  return cl;
}

}  // namespace inc
