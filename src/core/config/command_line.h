#pragma once
// Parsing of the command line shared by the window, the monitor and the commands.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace inc {

struct GlobalOptions {
  std::optional<std::string> dataDir;  // --data-dir DIR
  char decimal = ',';                  // --decimal SEP (default: the locale's)
  bool decimalGiven = false;           // --decimal was on the command line
  std::optional<std::string> mqtt;     // --mqtt HOST[:PORT] (the window and monitor)
  std::optional<std::string> http;     // --http [ADDR:]PORT (the window and monitor)
};

struct CommandLine {
  GlobalOptions global;
  std::string command;            // "" for the GUI
  std::vector<std::string> args;  // everything after the command, globals removed
  bool demo = false;              // GUI --demo
  // GUI LOGFILE: opened at start as the window's Open opens a log
  std::optional<std::string> logFile;
  bool help = false;
  bool version = false;
};

// The command line, or a failure telling what was not understood. The global options are read
// by the same table as a command's options, wherever they stand; before the command the window's
// flags and LOGFILE are taken too, after it every other word is the command's.
Result<CommandLine> parseCommandLine(int argc, const char* const* argv);

// One option of a subcommand. `apply` is given the option's value, or "" for an option that
// takes none; its failure is the command's.
struct OptionRule {
  std::string name;  // "--batch"
  bool takesValue = false;
  std::function<Status(const std::string& value)> apply;
};

// What one subcommand takes: its options, and the plain words between them.
struct OptionTable {
  using WordFn = std::function<Status(const std::string& word)>;
  OptionTable(std::string command, std::vector<OptionRule> options, WordFn operand = nullptr,
              WordFn otherOption = nullptr)
      : command(std::move(command)),
        options(std::move(options)),
        operand(std::move(operand)),
        otherOption(std::move(otherOption)) {}

  std::string command;  // names the command in the messages ("analyze: unknown option -x")
  std::vector<OptionRule> options;
  // Takes a word that is no option (a log file's name). Left out, a command refuses every such
  // word as an unknown argument; given, only a word that begins with '-' is an unknown option.
  WordFn operand;
  // Takes a word that begins with '-' and is none of the options, when the operands are taken:
  // the global options pass a command's own options on to it. Left out, it is an unknown option.
  WordFn otherOption;
};

// An option without a value that sets `set`.
OptionRule flagOption(std::string name, bool& set);

// Reads a subcommand's arguments in order against its table; the first failure ends the reading.
// An option whose value is missing fails with "option NAME needs a value".
Status readOptions(const std::vector<std::string>& args, const OptionTable& table);

// The operand taker of a command that takes one word: the first fills `into`, a second is refused
// ("analyze: only one log file, got 'b' too").
std::function<Status(const std::string&)> oneOperand(std::string& into, const std::string& command,
                                                     const std::string& what);

// An option's whole-number value of at least `least` (0 or 1), or the failure that says so:
// "--batch takes a whole number of at least 1, not 'x'".
Result<long long> wholeNumberValue(const std::string& option, const std::string& value, long long least);

std::optional<long long> parseWholeNumber(const std::string& text);

// Tells a usage or input error on stderr the way every command does; returns exit status 2.
int failWith(std::ostream& err, const std::string& message);

extern const char* const kUsage;

}  // namespace inc
