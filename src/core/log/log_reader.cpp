/*
 * Cuts a log's bytes into lines that come out the same wherever the pieces happen to be split.
 * feed() holds back the first three bytes until the mark can be judged, then passes the text to
 * feedBody(), which cuts it at line breaks and gives finished lines to emit(). finish() has to
 * follow the last feed(), since it releases what is still held.
 */
#include "core/log/log_reader.h"

#include <algorithm>

#include "core/text/cp1251.h"

namespace inc {
namespace {

// Where the next CR or LF at or after `from` is; the size when there is none.
std::size_t nextBreak(std::string_view s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return s.size();
}

bool isBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// --- LogEncodingCheck ----------------------------------------------------------------------

void LogEncodingCheck::feed(std::string_view bytes) {
  if (head_.size() < kLogByteOrderMark.size()) {
    const std::size_t take = std::min(kLogByteOrderMark.size() - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    // No verdict on fewer than three bytes: a file that ends here stays unmarked.
    if (head_.size() < kLogByteOrderMark.size()) return;
    marked_ = head_ == kLogByteOrderMark;
  }
  if (marked_ && !utf8_.failed()) utf8_.feed(bytes);
}

// --- LogLineSplitter -----------------------------------------------------------------------

bool LogLineSplitter::feed(std::string_view bytes) {
  if (stopped_) return false;
  if (!headDone_) {
    // The byte order mark is judged on the file's first three bytes, however they arrive.
    const std::size_t take = std::min(kLogByteOrderMark.size() - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < kLogByteOrderMark.size()) return true;
    headDone_ = true;
    // Without the mark these bytes are text and must go ahead of the rest of the piece.
    if (head_ != kLogByteOrderMark) feedBody(head_);
    head_.clear();
  }
  feedBody(bytes);
  return !stopped_;
}

void LogLineSplitter::feedBody(std::string_view bytes) {
  if (bytes.empty() || stopped_) return;
  lastWasBreak_ = isBreak(bytes.back());
  std::size_t i = 0;
  while (i < bytes.size() && !stopped_) {
    // A CR ends its line at once, and its LF may open the next piece: "a\r" then "\nb" emits "a",
    // skips the LF and holds "b", with no empty line between.
    if (pendingCr_) {
      pendingCr_ = false;
      if (bytes[i] == '\n') {
        ++i;
        continue;
      }
    }
    const std::size_t end = nextBreak(bytes, i);
    const std::string_view part = bytes.substr(i, end - i);
    if (end == bytes.size()) {
      // The line goes on in the next piece.
      if (current_.size() + part.size() > kMaxLineBytes) {
        // Checked before appending, so current_ never outgrows the limit.
        tooLong_ = stopped_ = true;
        return;
      }
      current_.append(part);
      lineOpen_ = lineOpen_ || !part.empty();
      return;
    }
    pendingCr_ = bytes[end] == '\r';
    if (current_.empty()) {
      emit(part);  // the whole line lies in this piece: no copy
    } else {
      current_.append(part);
      emit(current_);
      current_.clear();
    }
    lineOpen_ = false;
    i = end + 1;
  }
}

bool LogLineSplitter::emit(std::string_view raw) {
  if (raw.size() > kMaxLineBytes) {
    tooLong_ = stopped_ = true;
    return false;
  }
  // Counted after the length check, so lineCount() is the index of a line that was too long.
  ++lines_;
  std::string_view line = raw;
  if (!utf8_) {
    converted_.clear();
    appendCp1251AsUtf8(converted_, raw);
    line = converted_;
  }
  if (!each_(line)) stopped_ = true;
  return !stopped_;
}

bool LogLineSplitter::finish() {
  // A file shorter than three bytes still has all its text in head_.
  if (!headDone_) {
    headDone_ = true;
    const std::string head = std::move(head_);
    feedBody(head);
  }
  if (!stopped_ && lineOpen_) {
    lineOpen_ = false;
    emit(current_);
    current_.clear();
  }
  return !stopped_;
}

}  // namespace inc
