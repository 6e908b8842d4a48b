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

Result<AnalyzeOptions> parseAnalyze(const CommandLine& cl) {
  AnalyzeOptions o;
  const OptionTable table{"analyze",
                          {{"--kind", true,
                            [&](const std::string& v) -> Status {
                              o.kind = v;
                              return {};
                            }}},
                          oneOperand(o.logFile, "analyze", "log file")};
  if (Status read = readOptions(cl.args, table); !read) return Failure{read.error()};
  if (o.logFile.empty()) return Failure{"analyze: name the log file"};
  if (o.kind.empty()) return Failure{"analyze: choose the analysis with --kind L|H|D|N|Z|O|A"};
  if (o.kind.size() != 1 || findAnalysis(o.kind[0]) == nullptr)
    return Failure{"analyze: unknown kind '" + o.kind + "' (use one of L, H, D, N, Z, O, A)"};
  return o;
}

}  // namespace

int runAnalyze(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const auto parsed = parseAnalyze(cl);
  if (!parsed) return failWith(err, parsed.error());
  const AnalyzeOptions& o = *parsed;
  // The event lines go out as the log is read, a block at a time: a log of any length takes
  // the same memory.
  constexpr std::size_t kOutputBlock = 1 << 16;
  OutputAnalysis analysis(*findAnalysis(o.kind[0]));
  const auto passOn = [&] {
    out << analysis.text();
    analysis.clearText();
    return static_cast<bool>(out);
  };
  const Status read = forEachLogLine(o.logFile, err, [&](std::string_view line) {
    analysis.feed(line);
    return analysis.text().size() < kOutputBlock || passOn();
  });
  // What a failed reading leaves is not written on: the command fails as a whole.
  if (!read) return failWith(err, "cannot read log file: " + read.error());
  passOn();
  out.flush();
  if (!out) return failWith(err, "cannot write the analysis to standard output");
  return 0;
}

}  // namespace inc::cli
