// The output event analysis: fed line by line as a log grows, or run over the whole log as the
// analysis window runs it, the result is the same; the result for the first lines of a log is
// the beginning of the result for the whole log.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/analysis/output_analysis.h"
#include "core/log/log_files.h"
#include "core/log/reading_log.h"
#include "core/station/station.h"

namespace {

class FixedClock final : public inc::Clock {
 public:
  inc::LocalDateTime now() const override { return {2024, 12, 14, 10, 15, 30}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto kinds = inc::analysisKinds();
  const inc::AnalysisKind& kind = kinds[in.ConsumeIntegralInRange<std::size_t>(0, kinds.size() - 1)];
  const std::size_t cut = in.ConsumeIntegral<std::uint16_t>();
  const inc::LogFileLines opened = inc::decodeLogFile(in.ConsumeRemainingBytesAsString());
  const auto& lines = opened.lines;

  inc::OutputAnalysis growing(kind);
  std::string prefixText;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == cut) prefixText = growing.text();
    growing.feed(lines[i]);
  }
  const std::string& lineByLine = growing.text();
  if (!lineByLine.starts_with(prefixText)) std::abort();

  inc::VectorReadingLog log;
  log.replaceAll(lines, opened.endsWithBreak);
  FixedClock clock;
  inc::Station station({.log = &log, .clock = &clock}, inc::NumberFormat(','));
  const std::optional<std::string> whole = station.analyseOutput(kind.code);
  if (!whole || *whole + '\n' != lineByLine) std::abort();
  return 0;
}
