// incubator export: the readings of a log file as CSV.
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "core/log/csv_export.h"

namespace inc::cli {
namespace {

struct ExportOptions {
  std::string logFile;
  std::string output;  // empty: stdout
};

Result<ExportOptions> parseExport(const CommandLine& cl) {
  ExportOptions o;
  const OptionTable table{"export",
                          {{"--output", true,
                            [&](const std::string& v) -> Status {
                              if (v.empty()) return Failure{"export: --output needs a file name"};
                              o.output = v;
                              return {};
                            }}},
                          oneOperand(o.logFile, "export", "log file")};
  if (Status read = readOptions(cl.args, table); !read) return Failure{read.error()};
  if (o.logFile.empty()) return Failure{"export: name the log file"};
  return o;
}

}  // namespace

int runExport(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const auto parsed = parseExport(cl);
  if (!parsed) return failWith(err, parsed.error());
  const ExportOptions& o = *parsed;
  OutputFile file;
  if (!o.output.empty()) {
    if (const Status opened = file.open(o.output); !opened)
      return failWith(err, "cannot write CSV file: " + opened.error());
  }
  // The rows go out as the log is read, a block at a time: a log of any length takes the same
  // memory.
  constexpr std::size_t kOutputBlock = 1 << 16;
  std::string csv;
  const auto passOn = [&] {
    const bool written = o.output.empty() ? static_cast<bool>(out << csv) : file.write(csv);
    csv.clear();
    return written;
  };
  appendCsvHeader(csv);
  std::size_t index = 0;
  const Status read = forEachLogLine(o.logFile, err, [&](std::string_view line) {
    appendReadingCsvRow(csv, index++, line);
    return csv.size() < kOutputBlock || passOn();
  });
  // What a failed reading leaves is not written on: the command fails as a whole.
  if (!read) return failWith(err, "cannot read log file: " + read.error());
  passOn();
  if (o.output.empty()) {
    out.flush();
    if (!out) {
      err << "incubator: cannot write the CSV to standard output\n";
      return 2;
    }
    return 0;
  }
  if (const Status written = file.commit(); !written)
    return failWith(err, "cannot write CSV file: " + written.error());
  return 0;
}

}  // namespace inc::cli
