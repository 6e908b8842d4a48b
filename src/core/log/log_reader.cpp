#include "core/log/log_reader.h"

#include "core/text/cp1251.h"
#include "core/text/utf8.h"

namespace inc {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBreak(char c) { return c == '\r' || c == '\n'; }

// A line cut inside a UTF-8 sequence ends without the sequence's first bytes dangling. The file
// is well-formed UTF-8, so only the cut can leave the last character incomplete.
void dropIncompleteTail(std::string& line) {
  const std::size_t last = lastCharacterStart(line);
  if (!decodeSequence(line, last)) line.resize(last);
}

}  // namespace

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
