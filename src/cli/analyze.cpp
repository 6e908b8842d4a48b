// incubator analyze: the output event analysis of a log file, as the analysis window shows it.
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/input_file.h"
#include "core/analysis/output_analysis.h"

namespace inc::cli {
namespace {

struct AnalyzeOptions {
  std::string logFile;
  std::string kind;
};

bool parseAnalyze(const CommandLine& cl, AnalyzeOptions& o, std::string& error) {
  ArgReader r(cl.args);
  while (!r.done() && error.empty()) {
    const std::string a = r.take();
    if (a == "--kind") {
      const auto v = r.value(a);
      if (v) o.kind = *v;
      else error = v.error();
    } else if (!a.empty() && a[0] == '-') {
      error = "analyze: unknown option " + a;
    } else if (o.logFile.empty()) {
      o.logFile = a;
    } else {
      error = "analyze: only one log file, got '" + a + "' too";
    }
  }
  if (!error.empty()) return false;
  if (o.logFile.empty()) error = "analyze: name the log file";
  else if (o.kind.empty()) error = "analyze: choose the analysis with --kind L|H|D|N|Z|O|A";
  else if (o.kind.size() != 1 || findAnalysis(o.kind[0]) == nullptr)
    error = "analyze: unknown kind '" + o.kind + "' (use one of L, H, D, N, Z, O, A)";
  return error.empty();
}

}  // namespace

int runAnalyze(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  AnalyzeOptions o;
  std::string error;
  if (!parseAnalyze(cl, o, error)) return failWith(err, error);
  // The event lines go out as the log is read, a block at a time: a log of any length takes
  // the same memory.
  constexpr std::size_t kOutputBlock = 1 << 16;
  OutputAnalysis analysis(*findAnalysis(o.kind[0]));
  const auto passOn = [&] {
    out << analysis.text();
    analysis.clearText();
    return static_cast<bool>(out);
  };
  const bool read = forEachLogLine(
      o.logFile, err,
      [&](std::string_view line) {
        analysis.feed(line);
        return analysis.text().size() < kOutputBlock || passOn();
      },
      error);
  // What a failed reading leaves is not written on: the command fails as a whole.
  if (!read) return failWith(err, "cannot read log file: " + error);
  passOn();
  out.flush();
  if (!out) return failWith(err, "cannot write the analysis to standard output");
  return 0;
}

}  // namespace inc::cli
