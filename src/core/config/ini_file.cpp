/*
 * Reads and rewrites the INI file while keeping the lines it does not change. IniDocument holds
 * the file as lines, IniReader indexes them for lookup, and IniWriteSequence queues values until
 * commit reads the file again, edits it and replaces it. classify decides what a line means for
 * both reading and writing, so the two agree on sections, blanks and quotes. Values are stored as
 * CP1251 bytes and converted to or from UTF-8 at the edges.
 */
#include "core/config/ini_file.h"

#include "core/log/log_files.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <unordered_set>

#include "core/log/log_files.h"
#include "core/system.h"
#include "core/text/cp1251.h"
#include "core/text/system_error.h"

namespace inc {
namespace fs = std::filesystem;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// The length test keeps a lone quote character from counting as both the opening and the closing
// one.
bool enclosedInQuotes(std::string_view s) {
  return s.size() >= 2 && isQuote(s.front()) && s.front() == s.back();
}

// Only A to Z are folded, whatever the locale. Cyrillic names that differ in case therefore stay
// different.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void appendLower(std::string& out, std::string_view s) {
  for (char c : s) out += lowerAscii(c);
}

// A line break cannot occur in a parsed name, so it separates the parts without ambiguity: "ab" +
// "c" and "a" + "bc" give different keys.
std::string joinedName(std::string_view section, std::string_view key) {
  std::string name;
  name.reserve(section.size() + key.size() + 1);
  appendLower(name, section);
  name += '\n';
  appendLower(name, key);
  return name;
}

// What one line of the file is.
struct IniLine {
  // The name and value are views into the classified line and go stale when that line is changed
  // or moved.
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section or key name, blanks removed
  std::string_view value;  // key lines: the value, blanks and enclosing quotes removed
};

IniLine classify(std::string_view line) {
  const std::string_view t = trimBlanks(line);
  if (t.empty() || t.front() == ';') return {};
  if (t.front() == '[') {
    const std::size_t close = t.find(']');
    // Without a closing bracket the rest of the line is the name, so "[ComPort1" still opens
    // ComPort1. Text after the bracket is ignored.
    const std::string_view inner = t.substr(1, close == std::string_view::npos ? t.npos : close - 1);
    return {IniLine::kSection, trimBlanks(inner), {}};
  }
  // The first '=' splits the line, so a value may contain more of them.
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {};
  const std::string_view name = trimBlanks(t.substr(0, eq));
  if (name.empty()) return {};
  std::string_view value = trimBlanks(t.substr(eq + 1));
  // Just one pair of quotes is removed, which lets encodeValue protect a value that has quotes of
  // its own.
  if (enclosedInQuotes(value)) value = value.substr(1, value.size() - 2);
  return {IniLine::kKey, name, value};
}

// A value as it goes into its line: it cannot span lines, it holds no control character (the
// file would then be taken for binary), and it is quoted when the reading rules (blanks trimmed,
// enclosing quotes removed) would otherwise change it.
std::string encodeValue(std::string_view value) {
  std::string v(value);
  for (char& c : v)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  // Tested after control characters became blanks, so a value that began with a line break is
  // quoted too. The value "a" with its quotes is written as ""a"", and reading takes off the outer
  // pair.
  const bool needsQuotes = !v.empty() && (isBlank(v.front()) || isBlank(v.back()) || enclosedInQuotes(v));
  return needsQuotes ? '"' + v + '"' : v;
}

std::FILE* createNewFile(const fs::path& p) {
#ifdef _WIN32
  return _wfopen(p.c_str(), L"wbx");
#else
  // The "x" mode makes the open fail if the name already exists, so an existing file is never
  // overwritten.
  return std::fopen(p.c_str(), "wbx");
#endif
}

fs::path temporaryNameBeside(const fs::path& target) {
  static std::mt19937_64 gen{std::random_device{}()};
  char suffix[24];
  // A dot, 16 hex digits, '~' and the terminating zero take 19 of the 24 bytes.
  std::snprintf(suffix, sizeof suffix, ".%016llx~", static_cast<unsigned long long>(gen()));
  // The name extends the target's full path, keeping both in one directory so that the later
  // rename need not cross file systems.
  fs::path tmp = target;
  tmp += suffix;
  return tmp;
}

}  // namespace

// --- IniDocument ---------------------------------------------------------------------------

IniDocument IniDocument::parse(std::string_view bytes) {
  // A UTF-8 byte order mark would otherwise become part of the first line and hide a section
  // header there. serialize does not write it back.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  IniDocument doc;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      doc.lines_.emplace_back(bytes.substr(start));
      break;
    }
    doc.lines_.emplace_back(bytes.substr(start, end - start));
    // CR LF counts as one line end, a lone CR or LF as one each. In "a\r\nb" the end is found at 1
    // and the next line starts at 3. A line end at the very end of the file adds no empty line.
    start = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
  }
  return doc;
}

// Whatever line ends were read, each line is written with CR LF, including the last.
std::string IniDocument::serialize() const {
  std::size_t size = 0;
  for (const auto& l : lines_) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// Changes the first match of the key in the first section of that name, the same one IniReader
// reads. A replaced line takes the caller's spelling of the key, and later duplicates stay as they
// are.
void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  std::string keyLine(key);
  keyLine += '=';
  keyLine += encodeValue(value);

  bool found = false, inSection = false;
  std::size_t insertAt = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const IniLine line = classify(lines_[i]);
    if (line.kind == IniLine::kSection) {
      // The next header ends the first matching section, and a later section of the same name is
      // not searched.
      if (inSection) break;
      inSection = found = equalsNoCase(line.name, section);
      if (found) insertAt = i + 1;
    } else if (inSection && line.kind == IniLine::kKey) {
      if (equalsNoCase(line.name, key)) {
        lines_[i] = std::move(keyLine);
        return;
      }
      // Moves past key lines only, so a new key goes after the last key and before trailing blank
      // lines or comments. With "[A]", "x=1", "", "[B]", a new key of A is inserted at index 2.
      insertAt = i + 1;
    }
  }
  if (!found) {
    // No such section: a new one at the end of the file.
    std::string header = "[";
    header += section;
    header += ']';
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(keyLine));
    return;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(keyLine));
}

// True only when there is some content and no section header; an empty file or one with just
// comments gives false.
bool IniDocument::lacksSections() const {
  bool content = false;
  for (const auto& l : lines_) {
    const std::string_view t = trimBlanks(l);
    if (classify(l).kind == IniLine::kSection) return false;
    content = content || (!t.empty() && t.front() != ';');
  }
  return content;
}

// --- IniReader -----------------------------------------------------------------------------

IniReader::IniReader(const fs::path& path) {
  const IniFileContent file = readIniFile(path);
  // For a file in any other state the index stays empty, and every read returns its default.
  if (file.state == IniFileContent::State::Text) index(IniDocument::parse(file.bytes));
}

IniReader::IniReader(const IniDocument& doc) { index(doc); }

void IniReader::index(const IniDocument& doc) {
  std::unordered_set<std::string> sectionsSeen;
  std::string section;
  bool active = false;  // inside the first section of its name
  for (const auto& l : doc.lines()) {
    const IniLine line = classify(l);
    if (line.kind == IniLine::kSection) {
      section.clear();
      appendLower(section, line.name);
      // Keys of a repeated section are skipped, as are keys before the first header. Within a
      // section try_emplace keeps the first of duplicate keys.
      active = sectionsSeen.insert(section).second;
    } else if (active && line.kind == IniLine::kKey) {
      values_.try_emplace(joinedName(section, line.name), line.value);
    }
  }
}

// The view points into the reader's own map, so it must not be kept longer than the reader.
std::optional<std::string_view> IniReader::rawValue(std::string_view section, std::string_view key) const {
  const auto it = values_.find(joinedName(section, key));
  if (it == values_.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::string IniReader::readString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const {
  const auto raw = rawValue(section, key);
  if (!raw) return std::string(defaultValue);
  std::string_view text = raw->substr(0, raw->find('\0'));
  // The limit is applied to the CP1251 bytes, one per character, before conversion, so it cannot
  // cut a UTF-8 sequence in half.
  return cp1251ToUtf8(text.substr(0, kMaxTextLength));
}

std::int32_t IniReader::readInteger(std::string_view section, std::string_view key,
                                    std::int32_t defaultValue) const {
  const auto raw = rawValue(section, key);
  if (!raw) return defaultValue;
  // A text that is no valid integer gives the default just as a missing key does.
  return parseIniInteger(*raw).value_or(defaultValue);
}

// Any nonzero integer is true. A word such as "true" is not an integer and gives the default.
bool IniReader::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// --- IniWriteSequence ----------------------------------------------------------------------

IniWriteSequence& IniWriteSequence::writeString(std::string_view section, std::string_view key,
                                                std::string_view utf8Value) {
  // The text is converted when it is queued; nothing reaches the file until commit.
  pending_.push_back({std::string(section), std::string(key), utf8ToCp1251(utf8Value)});
  return *this;
}

IniWriteSequence& IniWriteSequence::writeInteger(std::string_view section, std::string_view key,
                                                 std::int64_t value) {
  pending_.push_back({std::string(section), std::string(key), std::to_string(value)});
  return *this;
}

IniWriteSequence& IniWriteSequence::writeBool(std::string_view section, std::string_view key, bool value) {
  pending_.push_back({std::string(section), std::string(key), value ? "1" : "0"});
  return *this;
}

// The file is read anew here, so changes made to other keys since an earlier read are kept. With
// nothing queued the file is not touched.
Status IniWriteSequence::commit() {
  // The queue is emptied before anything can fail, so after a failed commit the values must be
  // queued again.
  const std::vector<Entry> entries = std::move(pending_);
  pending_.clear();
  if (entries.empty()) return {};
  const Failure failed{"Unable to write to " + pathText(path_)};
  const IniFileContent file = readIniFile(path_);
  // A file that exists but cannot be read is left alone: writing it would lose its content.
  if (file.state == IniFileContent::State::Unreadable) return failed;
  IniDocument doc;
  if (file.state == IniFileContent::State::Text) doc = IniDocument::parse(file.bytes);
  // A binary file is kept aside as it is; the keys start a new file.
  if (file.state == IniFileContent::State::Binary &&
      !replaceFileAtomically(binaryIniBackupPath(path_), file.bytes))
    return failed;
  // Entries are applied in the order queued, so the last value given for a key wins.
  for (const Entry& e : entries) doc.set(e.section, e.key, e.value);
  if (replaceFileAtomically(path_, doc.serialize())) return {};
  return failed;
}

// --- helpers -------------------------------------------------------------------------------

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Takes blanks around, one sign, then decimal digits or hexadecimal ones after "$" or "0x": "$1F"
// is 31 and "-0x10" is -16. Empty, trailing or out-of-range text gives nullopt, not a partial
// number.
std::optional<std::int32_t> parseIniInteger(std::string_view text) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  // Parsing into an unsigned type refuses a second minus, so "--5" is no number.
  const auto res = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t kMaxPositive = 0x7FFFFFFF;
  // The negative range reaches one further: 2147483648 is accepted only with a minus. The negation
  // below is done in 64 bits, where it cannot overflow.
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return std::nullopt;
  const auto signedValue = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -signedValue : signedValue);
}

bool holdsBinaryBytes(std::string_view bytes) {
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\n') return true;
  }
  return false;
}

fs::path binaryIniBackupPath(const fs::path& iniPath) {
  fs::path backup = iniPath;
  // The suffix is added to the whole name, so incubator.ini becomes incubator.ini.bak.
  backup += ".bak";
  return backup;
}

IniFileContent readIniFile(const fs::path& path) {
  using State = IniFileContent::State;
  IniFileContent file;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // Tested before `ec`, because a missing file may set an error too and must not count as
  // unreadable.
  if (st.type() == fs::file_type::not_found) return file;
  // Set ahead of the checks, so each early return below reports the file as unreadable, and commit
  // then refuses to write over it.
  file.state = State::Unreadable;
  if (ec) {
    file.reason = systemErrorText(ec.value());
    return file;
  }
  if (st.type() == fs::file_type::directory) {
    file.reason = "это папка, а не файл";
    return file;
  }
  try {
    // A pipe or a kernel file in the ini's place is refused, never waited on.
    if (notPlainFileReason(path)) {
      file.reason = "это не обычный файл (канал, устройство или файл ядра)";
      return file;
    }
    // Cleared so that an old error is not reported for this open; if the stream leaves errno at 0,
    // EACCES is reported.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      file.reason = systemErrorText(errno ? errno : EACCES);
      return file;
    }
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      file.reason = systemErrorText(EIO);
      return file;
    }
  } catch (const std::exception&) {
    // A read error: the file counts as unreadable, never as empty.
    file.reason = systemErrorText(EIO);
    return file;
  }
  file.state = holdsBinaryBytes(file.bytes) ? State::Binary : State::Text;
  return file;
}

// Writes a complete new file beside the target and renames it over the old one, so a failure
// before the rename leaves the old content in place.
Status replaceFileAtomically(const fs::path& target, std::string_view bytes) {
  std::error_code ec;
  fs::path real = target;
  // Through a symbolic link the file it points at is replaced, not the link.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) real = std::move(resolved);
  }
  const fs::path tmp = temporaryNameBeside(real);
  std::FILE* f = createNewFile(tmp);
  if (f == nullptr) return Failure{systemErrorText(errno)};
  int error = 0;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || !flushToDisk(f))
    error = errno ? errno : EIO;
  // The file is closed even after a failed write, and the first error is the one kept. A failed
  // close counts as well, since buffered data may be lost there.
  if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
  if (error == 0) {
    // The new file takes over the old one's permissions, which the rename would otherwise replace
    // with those of the temporary file. Failing to copy them does not stop the replacement.
    const fs::file_status old = fs::status(real, ec);
    if (!ec && fs::is_regular_file(old)) fs::permissions(tmp, old.permissions(), ec);
    fs::rename(tmp, real, ec);
    if (ec) error = ec.value();
  }
  if (error == 0) return {};
  // The cause is already saved in `error`, so this cleanup may overwrite `ec`.
  fs::remove(tmp, ec);
  return Failure{systemErrorText(error)};
}

}  // namespace inc
