#pragma once
// The reading log on disk: daily log files, Save As and Open. Files are Windows-1251 with
// CR LF; the text in memory is UTF-8. Everything here works on plain values; the handlers that
// put it together live in Station.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/log/reading_line.h"
#include "core/log/reading_log.h"
#include "core/result.h"
#include "core/text/number_format.h"
#include "core/text/paths.h"

namespace inc {

inline constexpr const char* kOverwriteQuestion = "Такой файл есть.  Продолжить?";
inline constexpr const char* kOverwriteCaption = "Совпадение имен.";
inline constexpr const char* kTooManyLinesMessage =
    "Превышено максимальное количество строк! Программа будет работать не правильно!";

// "yyyy-mm-dd.txt": the daily log file of that date, and Save As's proposed name.
std::string dailyLogFileName(const LocalDateTime& t);

// A log file's lines as Open loads them into the reading log.
struct LogFileLines {
  std::vector<std::string> lines;
  bool endsWithBreak = false;  // the last line was followed by a line break
};

// File bytes as text: Windows-1251, except that a file opening with a UTF-8 byte order mark
// whose remainder is well-formed UTF-8 is taken as UTF-8. The mark itself is dropped either way.
// Line breaks are CR LF, a lone CR or a lone LF.
LogFileLines decodeLogFile(std::string_view bytes);

// The whole file; a failure with the message for the operator when it cannot be read. Only a
// plain file is read: a pipe, a device or a file of the kernel's /proc or /sys is refused at
// once (kNotPlainFileText), as is a file over `maxBytes`; none of them can keep the caller
// waiting.
Result<std::string> readFileBytes(const std::filesystem::path& file,
                                  std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max());
// Why readFileBytes would refuse `file` as no plain file; nullopt for a plain file, and for one
// that cannot be opened at all (its reading tells why).
std::optional<std::string> notPlainFileReason(const std::filesystem::path& file);
Result<LogFileLines> readLogFile(const std::filesystem::path& file);

// What tells whether a file changed since it was last read: its size, its last change and its
// identity on the disk (a file replaced under the same name is another one).
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t modifiedNs = 0;
  std::uint64_t identity = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the plain file named `file` itself; nullopt for a symbolic link (wherever it
// points), a folder, a device, a pipe, or a name that is missing.
std::optional<FileStamp> plainFileStamp(const std::filesystem::path& file);
// The bytes of the plain file named `file` from `offset` to its end, with its stamp as it was
// read. The name must be the file itself: a symbolic link is refused, so that a folder handed out
// to others never leads out of itself, as is anything but a plain file.
struct FileTail {
  std::string bytes;
  FileStamp stamp;
};
Result<FileTail> readPlainFileFrom(const std::filesystem::path& file, std::uintmax_t offset);

// Writes the bytes, replacing the file's content or appending to it. A failure with the message
// for the operator when the file cannot be opened or written; a failed append leaves the file
// as it was before it.
Status writeFileBytes(const std::filesystem::path& file, std::string_view bytes, bool append);

// The whole text of the reading log as Save As writes it: its lines with CR LF between them and
// a final CR LF when the log's text ends with a break. UTF-8.
std::string saveAsText(const ReadingLog& log);

// A line's values as Open converts them: T1, T2, T3 as decimal numbers (',' or '.'), HM as a
// decimal integer.
struct LineValues {
  double t1 = 0, t2 = 0, t3 = 0;
  std::int64_t hm = 0;
  std::string_view outs;
};
struct LineConversion {
  std::optional<LineValues> values;
  int failedField = 0;  // 1..4 (T1, T2, T3, HM) when values is empty
};
LineConversion convertLine(std::string_view line, const NumberFormat& fmt);

// The message for a line whose field does not convert: it names the field's text as the
// extractor returns it, and the line number (from 1).
std::string conversionErrorMessage(std::string_view line, int failedField, std::size_t lineIndex);

// Whether Open gives a line values: empty lines and comment lines (first character ';') get none.
inline bool carriesValues(std::string_view line) { return !line.empty() && line[0] != ';'; }

// Open's rebuilding of the value arrays from the loaded lines, slot i from line i. The arrays
// are not cleared: slots of skipped lines keep what they held. A line that does not convert
// ends the rebuilding with none of its slots written; line 100000 ends it too.
struct RebuildResult {
  enum class Outcome { Complete, TooManyLines, ConversionError };
  Outcome outcome = Outcome::Complete;
  std::size_t failedLine = 0;
  std::string message;  // the conversion error
};
RebuildResult rebuildValueArrays(std::span<const std::string> lines, ValueArrays& values, OutputChoice choice,
                                 const NumberFormat& fmt);

}  // namespace inc
