#include "core/log/journal.h"

#include <charconv>
#include <cstring>

#include "core/text/cp1251.h"

namespace inc::journal {
namespace {

// "<number> " at the start of `s`, which then begins after it.
std::optional<std::uint64_t> takeNumber(std::string_view& s) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end == s.data() || end == s.data() + s.size() || *end != ' ') return std::nullopt;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()) + 1);
  return value;
}

std::optional<Fold> parseFold(std::string_view body) {
  constexpr std::string_view kWord = "fold ";
  if (!body.starts_with(kWord)) return std::nullopt;
  body.remove_prefix(kWord.size());
  Fold f;
  const auto size = takeNumber(body);
  if (!size) return std::nullopt;
  const auto length = takeNumber(body);
  if (!length || body.empty()) return std::nullopt;
  f.sizeBefore = *size;
  f.length = *length;
  f.fileName = std::string(body);
  return f;
}

}  // namespace

void appendReading(std::string& out, std::string_view utf8Line) {
  appendUtf8AsCp1251(out, utf8Line);
  out += '\n';
}

std::string foldRecord(const Fold& fold) {
  std::string r(1, kMarkerLead);
  r += "fold ";
  r += std::to_string(fold.sizeBefore);
  r += ' ';
  r += std::to_string(fold.length);
  r += ' ';
  r += fold.fileName;
  r += '\n';
  return r;
}

Contents parse(std::string_view bytes) {
  Contents c;
  c.dailyBytes.reserve(bytes.size() + bytes.size() / 32);
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    const void* lf = std::memchr(bytes.data() + begin, '\n', bytes.size() - begin);
    if (lf == nullptr) break;  // cut off by the death: never shown, so never owed
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    const std::string_view record = bytes.substr(begin, end - begin);
    begin = end + 1;
    if (record.find('\0') != std::string_view::npos || record.find('\r') != std::string_view::npos) continue;
    if (!record.empty() && record.front() == kMarkerLead) {
      // A save that failed takes its record back, so a fold is the journal's last word.
      if (auto f = parseFold(record.substr(1))) c.fold = std::move(*f);
      continue;
    }
    if (record.empty()) continue;
    c.dailyBytes += "\r\n";
    c.dailyBytes += record;
    ++c.readings;
    c.recordsEnd = begin;
  }
  return c;
}

Recovery recoveryFor(const Contents& contents, std::optional<std::uint64_t> foldFileSize) {
  if (contents.fold && foldFileSize) {
    const Fold& f = *contents.fold;
    if (*foldFileSize >= f.sizeBefore + f.length) return Recovery::AlreadyInFile;
    if (contents.readings == 0) return Recovery::Nothing;
    // Shorter than before the save: someone else cut the file; nothing of ours is in it.
    if (*foldFileSize > f.sizeBefore) return Recovery::CutTornAndAppend;
    return Recovery::Append;
  }
  return contents.readings == 0 ? Recovery::Nothing : Recovery::Append;
}

}  // namespace inc::journal
