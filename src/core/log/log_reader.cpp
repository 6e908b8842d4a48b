#include "core/log/log_reader.h"

#include "core/text/cp1251.h"

namespace inc {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// A line cut inside a UTF-8 sequence ends without the sequence's first bytes dangling.
void dropIncompleteTail(std::string& s) {
  std::size_t lead = s.size();
  while (lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return;
  const auto b0 = static_cast<unsigned char>(s[lead - 1]);
  const std::size_t length = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 4;
  if (s.size() - (lead - 1) < length) s.resize(lead - 1);
}

}  // namespace

void Utf8Checker::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && valid_; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (need_ > 0) {
      if ((b & 0xC0) != 0x80) {
        valid_ = false;
        break;
      }
      cp_ = (cp_ << 6) | (b & 0x3F);
      if (--need_ == 0)
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        valid_ = cp_ >= min_ && !(cp_ >= 0xD800 && cp_ <= 0xDFFF) && cp_ <= 0x10FFFF;
      continue;
    }
    if (b < 0x80) continue;
    if ((b & 0xE0) == 0xC0) need_ = 1, cp_ = b & 0x1F, min_ = 0x80;
    else if ((b & 0xF0) == 0xE0) need_ = 2, cp_ = b & 0x0F, min_ = 0x800;
    else if ((b & 0xF8) == 0xF0) need_ = 3, cp_ = b & 0x07, min_ = 0x10000;
    else valid_ = false;
  }
}

void LogLineCollector::feed(std::string_view bytes) {
  if (!headDone_) {
    // The byte order mark is judged on the file's first three bytes, however they arrive.
    const std::size_t take = std::min(kByteOrderMark.size() - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < kByteOrderMark.size()) return;
    headDone_ = true;
    bom_ = head_ == kByteOrderMark;
    if (!bom_) feedBody(head_);
    head_.clear();
  }
  feedBody(bytes);
}

void LogLineCollector::feedBody(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bom_) utf8_.feed(bytes);
  lastWasBreak_ = isBreak(bytes.back());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (pendingCr_) {
      pendingCr_ = false;
      if (bytes[i] == '\n') {
        ++i;
        continue;
      }
    }
    if (lines_.size() >= kMaxLines) {
      moreLines_ = true;  // only the encoding check still reads on
      return;
    }
    std::size_t end = i;
    while (end < bytes.size() && !isBreak(bytes[end])) ++end;
    if (end > i) {
      keep(bytes.substr(i, end - i));
      lineOpen_ = true;
    }
    if (end == bytes.size()) return;
    pendingCr_ = bytes[end] == '\r';
    endLine();
    i = end + 1;
  }
}

void LogLineCollector::keep(std::string_view part) {
  const std::size_t room = kMaxLineBytes - current_.size();
  if (part.size() > room) {
    currentCut_ = true;
    part = part.substr(0, room);
  }
  current_.append(part);
}

void LogLineCollector::endLine() {
  if (currentCut_ && cutLines_++ == 0) firstCutLine_ = lines_.size();
  lines_.push_back(std::move(current_));
  current_.clear();
  currentCut_ = false;
  lineOpen_ = false;
}

bool LogLineCollector::wantsMore() const {
  const bool encodingSettled = !bom_ || utf8_.failed();
  return !(moreLines_ && encodingSettled);
}

LogFileLines LogLineCollector::finish() {
  if (!headDone_) {
    headDone_ = true;
    const std::string head = std::move(head_);
    feedBody(head);
  }
  if (lineOpen_ && lines_.size() < kMaxLines) endLine();
  const bool utf8 = bom_ && utf8_.valid();
  LogFileLines out;
  out.endsWithBreak = lastWasBreak_;
  out.lines = std::move(lines_);
  for (std::string& line : out.lines) {
    if (!utf8) line = cp1251ToUtf8(line);
    else if (line.size() == kMaxLineBytes) dropIncompleteTail(line);
  }
  return out;
}

}  // namespace inc
