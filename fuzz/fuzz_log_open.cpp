// Open's parser and the field extractors. Any file decodes; read in blocks of any sizes it gives
// the same lines; a log saved with Save As opens as the same log; the one-pass field reading
// agrees with the single-field extractors, and converting never fails on any line and gives
// what the extracted fields give under the full conversions.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/log/log_files.h"
#include "core/log/log_reader.h"
#include "core/log/reading_line.h"
#include "core/log/reading_log.h"
#include "core/text/cp1251.h"

namespace {

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Open's conversion (one pass along lines in the written layout) gives what the extracted
// fields give under the full conversions: the same values, or the same failing field.
void checkConversion(std::string_view line, const inc::LineConversion& c, const inc::NumberFormat& fmt) {
  const std::optional<double> t[] = {fmt.parseDouble(inc::equalsField(line, 1)),
                                     fmt.parseDouble(inc::equalsField(line, 2)),
                                     fmt.parseDouble(inc::equalsField(line, 3))};
  std::optional<std::int64_t> hm = inc::parseDecimalInt(inc::equalsField(line, 4));
  if (hm && (*hm < INT32_MIN || *hm > INT32_MAX)) hm.reset();
  const int failed = !t[0] ? 1 : !t[1] ? 2 : !t[2] ? 3 : !hm ? 4 : 0;
  if (c.values.has_value() != (failed == 0)) std::abort();
  if (!c.values) {
    if (c.failedField != failed) std::abort();
    return;
  }
  if (!sameDouble(c.values->t1, *t[0]) || !sameDouble(c.values->t2, *t[1]) ||
      !sameDouble(c.values->t3, *t[2]) || c.values->hm != *hm || c.values->outs != inc::outsField(line))
    std::abort();
}

void checkFields(std::string_view line) {
  const inc::ReadingFields f = inc::readingFields(line);
  if (f.t1 != inc::equalsField(line, 1) || f.t2 != inc::equalsField(line, 2) ||
      f.t3 != inc::equalsField(line, 3) || f.hm != inc::equalsField(line, 4) ||
      f.outs != inc::outsField(line))
    std::abort();
  for (char sep : {',', '.'}) {
    const inc::LineConversion c = inc::convertLine(line, inc::NumberFormat(sep));
    if (!c.values && (c.failedField < 1 || c.failedField > 4)) std::abort();
    checkConversion(line, c, inc::NumberFormat(sep));
    if (!c.values) inc::conversionErrorMessage(line, c.failedField, 0);
  }
}

void checkBlockReading(std::string_view bytes, std::size_t block, const inc::LogFileLines& whole) {
  inc::LogEncodingCheck check;
  for (std::size_t at = 0; at < bytes.size(); at += block) check.feed(bytes.substr(at, block));
  std::vector<std::string> lines;
  inc::LogLineSplitter splitter(check.utf8(), [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  for (std::size_t at = 0; at < bytes.size(); at += block) splitter.feed(bytes.substr(at, block));
  splitter.finish();
  if (lines != whole.lines || splitter.endsWithBreak() != whole.endsWithBreak) std::abort();
}

// Open of the bytes Save As writes for this log.
inc::LogFileLines saveAndOpen(const inc::LogFileLines& opened) {
  inc::VectorReadingLog log;
  log.replaceAll(opened.lines, opened.endsWithBreak);
  return inc::decodeLogFile(inc::utf8ToCp1251(inc::saveAsText(log)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::size_t block = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  const inc::LogFileLines opened = inc::decodeLogFile(bytes);
  checkBlockReading(bytes, block, opened);
  for (const auto& line : opened.lines) checkFields(line);

  // Save As writes Windows-1251: a log opened from a Windows-1251 file comes back whole.
  const bool fromUtf8 =
      bytes.starts_with("\xEF\xBB\xBF") && inc::isValidUtf8(std::string_view(bytes).substr(3));
  // A first line that begins with the byte order mark's three characters (the file began with
  // two marks) loses them: Open takes them for a mark again.
  const bool markLike =
      !opened.lines.empty() && inc::utf8ToCp1251(opened.lines[0]).starts_with("\xEF\xBB\xBF");
  if (!fromUtf8 && !markLike) {
    const inc::LogFileLines again = saveAndOpen(opened);
    if (again.lines != opened.lines || again.endsWithBreak != opened.endsWithBreak) std::abort();
  }
  return 0;
}
