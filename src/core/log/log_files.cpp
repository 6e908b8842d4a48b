#include "core/log/log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#endif

#include "core/log/written_layout.h"
#include "core/text/cp1251.h"
#include "core/text/system_error.h"
#include "core/text/utf8.h"

namespace inc {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// Whether an open file is a plain one on a file system of files: the kernel's /proc and /sys
// show their entries as plain files of size 0 whose reads may wait for ever (/proc/kmsg).
bool isPlainFile(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return false;
#ifdef __linux__
  struct statfs fsInfo {};
  constexpr long kProcMagic = 0x9fa0, kSysfsMagic = 0x62656572, kDebugfsMagic = 0x64626720;
  if (::fstatfs(fd, &fsInfo) == 0) {
    const long type = static_cast<long>(fsInfo.f_type);
    if (type == kProcMagic || type == kSysfsMagic || type == kDebugfsMagic) return false;
  }
#endif
  return true;
}
#endif

// Opened for reading only when it is a plain file; else nullptr with errno set, or with
// `notPlain` set. A pipe is opened without waiting for a writer.
std::FILE* openPlainFileForReading(const fs::path& p, bool& notPlain) {
  notPlain = false;
#ifdef _WIN32
  std::error_code ec;
  // A folder fails to open as before, with the system's own reason.
  if (fs::exists(p, ec) && !fs::is_regular_file(p, ec) && !fs::is_directory(p, ec)) {
    notPlain = true;
    return nullptr;
  }
  return _wfopen(p.c_str(), L"rb");
#else
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;  // told as a folder, which the operator may simply have picked by mistake
    return nullptr;
  }
  if (!isPlainFile(fd, st)) {
    ::close(fd);
    notPlain = true;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) ::close(fd);
  return f;
#endif
}

std::FILE* openFile(const fs::path& p, const char* mode) {
#ifdef _WIN32
  std::wstring wide(mode, mode + std::strlen(mode));
  return _wfopen(p.c_str(), wide.c_str());
#else
  return std::fopen(p.c_str(), mode);
#endif
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The line ending at the first CR or LF from `begin` (or at the end): [begin, end), and where
// the next line begins.
struct LineSpan {
  std::size_t end, next;
};

LineSpan nextLine(std::string_view s, std::size_t begin) {
  const char* base = s.data();
  const std::size_t rest = s.size() - begin;
  const void* lf = std::memchr(base + begin, '\n', rest);
  const std::size_t lfPos = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : s.size();
  const void* cr = std::memchr(base + begin, '\r', lfPos - begin);
  if (cr) {
    const auto crPos = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
    return {crPos, crPos + 1 == lfPos ? lfPos + 1 : crPos + 1};  // CR LF, or a lone CR
  }
  return {lfPos, lfPos + 1};
}

// A plain decimal and nothing else (see readPlainDecimal); anything else (sign, blanks,
// exponent...) goes the full way.
std::optional<double> plainDecimal(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  double value = 0;
  if (!readPlainDecimal(p, end, value) || p != end) return std::nullopt;
  return value;
}

// A temperature field: the shortcut for a plain decimal, the full conversion for the rest.
bool temperature(std::string_view text, const NumberFormat& fmt, double& out) {
  auto d = plainDecimal(text);
  if (!d) d = fmt.parseDouble(text);
  if (d) out = *d;
  return d.has_value();
}

// The HM field: a 32-bit integer, as the program has always read it.
bool humidity(std::string_view text, std::int64_t& out) {
  const auto hm = parseDecimalInt(text);
  if (!hm || *hm < std::numeric_limits<std::int32_t>::min() || *hm > std::numeric_limits<std::int32_t>::max())
    return false;
  out = *hm;
  return true;
}

// A line as the program writes it, with plain numbers, converted in one pass along it.
bool convertWrittenLayout(std::string_view line, LineValues& v) {
  WrittenLayoutReader r(line);
  return r.label("T1=") && r.decimal(v.t1) && r.label("  T2=") && r.decimal(v.t2) && r.label("  T3=") &&
         r.decimal(v.t3) && r.label("  HM=") && r.integer(v.hm) && r.label("  OUT=") && r.outs(v.outs);
}

std::string shortened(std::string_view text) {
  constexpr int kShown = 80;
  const std::string_view head = firstCharacters(text, kShown);
  return head.size() < text.size() ? std::string(head) + "…" : std::string(text);
}

}  // namespace

std::string dailyLogFileName(const LocalDateTime& t) { return formatIsoDate(t) + ".txt"; }

LogFileLines decodeLogFile(std::string_view bytes) {
  bool utf8 = false;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    utf8 = isValidUtf8(bytes);
  }
  LogFileLines out;
  out.lines.reserve(bytes.size() / 64 + 1);  // reading lines run 70 to 120 bytes
  for (std::size_t begin = 0; begin < bytes.size();) {
    const LineSpan l = nextLine(bytes, begin);
    const std::string_view raw = bytes.substr(begin, l.end - begin);
    out.lines.push_back(utf8 ? std::string(raw) : cp1251ToUtf8(raw));
    begin = l.next;
  }
  out.endsWithBreak = !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
  return out;
}

std::optional<std::string> notPlainFileReason(const fs::path& file) {
  bool notPlain = false;
  const std::unique_ptr<std::FILE, FileCloser> owned(openPlainFileForReading(file, notPlain));
  if (notPlain) return notPlainFileText("Не удаётся открыть файл", file);
  return std::nullopt;
}

Result<std::string> readFileBytes(const fs::path& file, std::uintmax_t maxBytes) {
  // Closed however the read ends: a file too large for memory ends it with bad_alloc.
  bool notPlain = false;
  const std::unique_ptr<std::FILE, FileCloser> owned(openPlainFileForReading(file, notPlain));
  std::FILE* f = owned.get();
  if (notPlain) return Failure{notPlainFileText("Не удаётся открыть файл", file)};
  if (f == nullptr) return Failure{fileErrorText("Не удаётся открыть файл", file, errno)};
  std::string bytes;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (!ec && size > maxBytes) return Failure{fileErrorText("Не удаётся открыть файл", file, EFBIG)};
  // One read of the known size, then a probe for more (the file may have grown meanwhile).
  std::size_t chunk = !ec && size < (std::size_t{1} << 40) ? static_cast<std::size_t>(size) + 1 : 1 << 16;
  int readError = 0;
  for (;;) {
    const std::size_t have = bytes.size();
    bytes.resize(have + chunk);
    errno = 0;
    const std::size_t got = std::fread(bytes.data() + have, 1, chunk, f);
    bytes.resize(have + got);
    if (bytes.size() > maxBytes) return Failure{fileErrorText("Не удаётся открыть файл", file, EFBIG)};
    if (got < chunk) {
      if (std::ferror(f)) readError = errno ? errno : EIO;
      break;
    }
    chunk = 1 << 16;
  }
  if (readError != 0) return Failure{fileErrorText("Ошибка чтения файла", file, readError)};
  return bytes;
}

#ifndef _WIN32
namespace {
FileStamp stampOf(const struct stat& st) {
  return {static_cast<std::uintmax_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          (static_cast<std::uint64_t>(st.st_dev) << 32) ^ static_cast<std::uint64_t>(st.st_ino)};
}
}  // namespace

std::optional<FileStamp> plainFileStamp(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return stampOf(st);
}

Result<FileTail> readPlainFileFrom(const fs::path& file, std::uintmax_t offset) {
  // O_NOFOLLOW: a symbolic link of that name fails to open (ELOOP) instead of being followed.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Failure{fileErrorText("Не удаётся открыть файл", file, errno)};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failure{fileErrorText("Не удаётся открыть файл", file, errno)};
  if (!isPlainFile(fd, st)) return Failure{notPlainFileText("Не удаётся открыть файл", file)};
  FileTail tail{{}, stampOf(st)};
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (offset >= size) return tail;
  // What is there now: bytes appended meanwhile are read next time, with the stamp that tells
  // of them.
  tail.bytes.resize(static_cast<std::size_t>(size - offset));
  std::size_t have = 0;
  while (have < tail.bytes.size()) {
    const ssize_t n = ::pread(fd, tail.bytes.data() + have, tail.bytes.size() - have,
                              static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{fileErrorText("Ошибка чтения файла", file, errno)};
    if (n == 0) break;  // cut shorter meanwhile
    have += static_cast<std::size_t>(n);
  }
  tail.bytes.resize(have);
  tail.stamp.size = offset + have;
  return tail;
}
#else
std::optional<FileStamp> plainFileStamp(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  const auto size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const auto modified = fs::last_write_time(file, ec);
  return FileStamp{size, static_cast<std::int64_t>(modified.time_since_epoch().count()), 0};
}

Result<FileTail> readPlainFileFrom(const fs::path& file, std::uintmax_t offset) {
  const auto stamp = plainFileStamp(file);
  if (!stamp) return Failure{notPlainFileText("Не удаётся открыть файл", file)};
  auto bytes = readFileBytes(file);
  if (!bytes) return Failure{bytes.error()};
  FileTail tail{{}, *stamp};
  tail.stamp.size = bytes->size();
  if (offset < bytes->size()) tail.bytes = bytes->substr(static_cast<std::size_t>(offset));
  return tail;
}
#endif

Result<LogFileLines> readLogFile(const fs::path& file) {
  const auto bytes = readFileBytes(file);
  if (!bytes) return Failure{bytes.error()};
  return decodeLogFile(*bytes);
}

Status writeFileBytes(const fs::path& file, std::string_view bytes, bool append) {
  // An append that fails part-way (disk full, a size limit) is taken back to the old end, so
  // that the next attempt neither tears a line nor writes one twice.
  std::error_code sizeError;
  const std::uintmax_t oldSize = append ? fs::file_size(file, sizeError) : 0;
  std::FILE* f = openFile(file, append ? "ab" : "wb");
  if (f == nullptr) return Failure{fileErrorText("Не удаётся создать файл", file, errno)};
  int writeError = 0;
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    writeError = errno ? errno : EIO;
  if (std::fclose(f) != 0 && writeError == 0) writeError = errno ? errno : EIO;
  if (writeError != 0) {
    if (append && !sizeError) {
      std::error_code ignored;
      fs::resize_file(file, oldSize, ignored);
    }
    return Failure{fileErrorText("Ошибка записи в файл", file, writeError)};
  }
  return {};
}

std::string saveAsText(const ReadingLog& log) {
  const std::size_t n = log.lineCount();
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += "\r\n";
    text += log.line(i);
  }
  if (n > 0 && log.endsWithBreak()) text += "\r\n";
  return text;
}

LineConversion convertLine(std::string_view line, const NumberFormat& fmt) {
  // Nearly every line is one the program wrote, converted in one pass along it; any other
  // takes the field walk and the full conversions. The values are written in place: Open
  // converts every line of a file, and structs copied through temporaries cost more.
  LineConversion c;
  LineValues& v = c.values.emplace();
  if (convertWrittenLayout(line, v)) return c;
  const ReadingFields f = readingFields(line);
  v.outs = f.outs;
  c.failedField = !temperature(f.t1, fmt, v.t1)   ? 1
                  : !temperature(f.t2, fmt, v.t2) ? 2
                  : !temperature(f.t3, fmt, v.t3) ? 3
                  : !humidity(f.hm, v.hm)         ? 4
                                                  : 0;
  if (c.failedField != 0) c.values.reset();
  return c;
}

std::string conversionErrorMessage(std::string_view line, int failedField, std::size_t lineIndex) {
  std::string text;
  switch (failedField) {
    case 1: text = get_T1(line); break;
    case 2: text = get_T2(line); break;
    case 3: text = get_T3(line); break;
    default: text = get_HM(line); break;
  }
  return "Строка " + std::to_string(lineIndex + 1) + ": \"" + shortened(text) + "\" " +
         (failedField == 4 ? "не является целым числом." : "не является числом.");
}

RebuildResult rebuildValueArrays(std::span<const std::string> lines, ValueArrays& v, OutputChoice choice,
                                 const NumberFormat& fmt) {
  RebuildResult r;
  const int flagOutput = chosenOutput(choice);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == ValueArrays::kSlots) {
      r.outcome = RebuildResult::Outcome::TooManyLines;
      return r;
    }
    const std::string& line = lines[i];
    if (!carriesValues(line)) continue;
    const LineConversion c = convertLine(line, fmt);
    if (!c.values) {
      r.outcome = RebuildResult::Outcome::ConversionError;
      r.failedLine = i;
      r.message = conversionErrorMessage(line, c.failedField, i);
      return r;
    }
    v.T1Values[i] = c.values->t1;
    v.T2Values[i] = c.values->t2;
    v.T3Values[i] = c.values->t3;
    v.HmValues[i] = static_cast<std::uint8_t>(c.values->hm);  // the byte slot keeps the low byte
    v.OutFlagValues[i] = outputOn(c.values->outs, flagOutput) ? 1 : 0;
  }
  return r;
}

}  // namespace inc
