#pragma once
// Parsing of the command line shared by the window, the monitor and the commands.
#include <iosfwd>
#include <optional>
#include <string>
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

// The command line, or a failure telling what was not understood.
Result<CommandLine> parseCommandLine(int argc, const char* const* argv);

// Option reader for one subcommand's arguments.
class ArgReader {
 public:
  explicit ArgReader(std::vector<std::string> args) : args_(std::move(args)) {}
  bool done() const { return pos_ >= args_.size(); }
  const std::string& peek() const { return args_[pos_]; }
  std::string take() { return args_[pos_++]; }
  // Takes the value after an option; a failure naming the option when there is none.
  Result<std::string> value(const std::string& option);

 private:
  std::vector<std::string> args_;
  std::size_t pos_ = 0;
};

std::optional<long long> parseWholeNumber(const std::string& text);

// Tells a usage or input error on stderr the way every command does; returns exit status 2.
int failWith(std::ostream& err, const std::string& message);

extern const char* const kUsage;

}  // namespace inc
