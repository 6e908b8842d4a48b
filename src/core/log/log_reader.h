#pragma once
// A log file read in pieces, for the commands that take a log of any length: the lines come out
// one at a time, exactly as Open decodes them (decodeLogFile), and only the line being read is
// held, so memory does not grow with the number of lines.
//
// Open judges the encoding on the whole file: a byte order mark followed by well-formed UTF-8 is
// UTF-8, anything else Windows-1251. A file that begins with the mark is therefore read twice:
// first through LogEncodingCheck, then through the splitter, which must know the encoding before
// it hands out the first line.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/text/utf8.h"

namespace inc {

inline constexpr std::string_view kLogByteOrderMark = "\xEF\xBB\xBF";

// The first pass: whether Open takes the file as UTF-8. Fed the file's bytes in order, in
// pieces of any size.
class LogEncodingCheck {
 public:
  void feed(std::string_view bytes);
  // The file so far begins with the byte order mark (only such a file can be UTF-8). Known
  // once three bytes have come.
  bool marked() const { return marked_; }
  // Nothing later in the file can make it UTF-8: the reader may stop the first pass.
  bool settled() const { return head_.size() >= kLogByteOrderMark.size() && (!marked_ || utf8_.failed()); }
  // At the end of the file: the verdict.
  bool utf8() const { return marked_ && utf8_.valid(); }

 private:
  std::string head_;  // the first three bytes, however they arrive
  bool marked_ = false;
  Utf8Checker utf8_;
};

// The second pass: the file's lines as Open decodes them, each handed to `each` as soon as its
// line break (or the end of the file) has come. The byte order mark is dropped either way.
class LogLineSplitter {
 public:
  // A line longer than this is no log's: the splitter stops there rather than hold it (a file
  // of one endless line, /dev/zero, would otherwise take all memory).
  static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

  // Takes one line (UTF-8, without its break); false stops the reading.
  using Each = std::function<bool(std::string_view line)>;
  LogLineSplitter(bool utf8, Each each) : utf8_(utf8), each_(std::move(each)) {}

  // The next bytes of the file. False once the reading has stopped (`each` said so, or a line
  // was too long).
  bool feed(std::string_view bytes);
  // The end of the file: the last line when no break ended it.
  bool finish();

  std::size_t lineCount() const { return lines_; }
  // The reading stopped at line lineCount() (from 0) because it is longer than kMaxLineBytes.
  bool stoppedAtLongLine() const { return tooLong_; }
  bool endsWithBreak() const { return lastWasBreak_; }

 private:
  void feedBody(std::string_view bytes);
  bool emit(std::string_view raw);

  bool utf8_;
  Each each_;
  std::string head_;
  bool headDone_ = false;
  bool pendingCr_ = false;  // the last byte was a CR: an LF right after it belongs to it
  bool lineOpen_ = false;   // bytes of a line not yet ended have come
  bool lastWasBreak_ = false;
  bool stopped_ = false;
  bool tooLong_ = false;
  std::string current_;    // the part of a line that came in an earlier piece
  std::string converted_;  // a Windows-1251 line as UTF-8
  std::size_t lines_ = 0;
};

}  // namespace inc
