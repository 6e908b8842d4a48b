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

bool parseExport(const CommandLine& cl, ExportOptions& o, std::string& error) {
  ArgReader r(cl.args);
  while (!r.done() && error.empty()) {
    const std::string a = r.take();
    if (a == "--output") {
      const auto v = r.value(a);
      if (!v) error = v.error();
      else if (v->empty()) error = "export: --output needs a file name";
      else o.output = *v;
    } else if (!a.empty() && a[0] == '-') {
      error = "export: unknown option " + a;
    } else if (o.logFile.empty()) {
      o.logFile = a;
    } else {
      error = "export: only one log file, got '" + a + "' too";
    }
  }
  if (error.empty() && o.logFile.empty()) error = "export: name the log file";
  return error.empty();
}

}  // namespace

int runExport(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  ExportOptions o;
  std::string error;
  if (!parseExport(cl, o, error)) return failWith(err, error);
  OutputFile file;
  if (!o.output.empty() && !file.open(o.output, error)) {
    err << "incubator: cannot write CSV file: " << error << "\n";
    return 2;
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
  const bool read = forEachLogLine(
      o.logFile, err,
      [&](std::string_view line) {
        appendReadingCsvRow(csv, index++, line);
        return csv.size() < kOutputBlock || passOn();
      },
      error);
  // What a failed reading leaves is not written on: the command fails as a whole.
  if (!read) return failWith(err, "cannot read log file: " + error);
  passOn();
  if (o.output.empty()) {
    out.flush();
    if (!out) {
      err << "incubator: cannot write the CSV to standard output\n";
      return 2;
    }
    return 0;
  }
  if (file.commit(error)) return 0;
  err << "incubator: cannot write CSV file: " << error << "\n";
  return 2;
}

}  // namespace inc::cli
