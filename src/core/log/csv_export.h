#pragma once
// The readings of a log as CSV (RFC 4180): UTF-8, CR LF after every record, fields quoted when
// they hold a comma or a quote, a header row first.
#include <span>
#include <string>
#include <string_view>

namespace inc {

inline constexpr const char* kCsvHeader = "line,date,time,t1,t2,t3,hm,outs,status";

// One row per reading line: a line that Open gives values (not empty, not a comment, T1, T2,
// T3 and HM convert). `line` is the line's index in the log (from 0, as the value slots count);
// `time` is the time alone and `status` the status words glued to it; numbers use '.'.
void appendReadingsCsv(std::string& out, std::span<const std::string> lines);

// The same, a line at a time, for a log read line by line: the header row, then the row of line
// `index` of the log (nothing for a line that is no reading).
void appendCsvHeader(std::string& out);
void appendReadingCsvRow(std::string& out, std::size_t index, std::string_view line);

}  // namespace inc
