/*
 * Writes log lines as CSV records appended to the caller's string. Each line is filtered and
 * converted before anything is appended, so a line that gives no values leaves no partial row
 * behind.
 */
#include "core/log/csv_export.h"

#include <algorithm>
#include <string_view>

#include "core/log/log_files.h"
#include "core/log/reading_line.h"
#include "core/text/number_format.h"

namespace inc {
namespace {

void appendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    // A quote inside a quoted field is doubled: a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

void appendCsvHeader(std::string& out) {
  out += kCsvHeader;
  out += "\r\n";
}

void appendReadingCsvRow(std::string& out, std::size_t index, std::string_view line) {
  if (!carriesValues(line)) return;
  const NumberFormat point('.');
  const LineConversion c = convertLine(line, point);
  if (!c.values) return;
  const LineValues& v = *c.values;
  // The status words follow the time directly, each beginning with '_'.
  const std::string_view timeAndStatus = blankField(line, 6);
  // Without a status word find gives npos; the clamp to the size makes the status field empty,
  // where substr(npos) would throw. "12:30:05_X" splits at 8 into "12:30:05" and "_X".
  const std::size_t statusAt = std::min(timeAndStatus.find('_'), timeAndStatus.size());

  out += std::to_string(index);
  out += ',';
  appendField(out, blankField(line, 5));
  out += ',';
  appendField(out, timeAndStatus.substr(0, statusAt));
  out += ',';
  point.appendShortest(out, v.t1);
  out += ',';
  point.appendShortest(out, v.t2);
  out += ',';
  point.appendShortest(out, v.t3);
  out += ',';
  out += std::to_string(v.hm);
  out += ',';
  appendField(out, v.outs);
  out += ',';
  appendField(out, timeAndStatus.substr(statusAt));
  out += "\r\n";
}

void appendReadingsCsv(std::string& out, std::span<const std::string> lines) {
  appendCsvHeader(out);
  // The index counts skipped lines too, so the first column may have gaps.
  for (std::size_t i = 0; i < lines.size(); ++i) appendReadingCsvRow(out, i, lines[i]);
}

}  // namespace inc
