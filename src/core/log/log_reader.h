#pragma once
// A log file read in blocks, for the commands that take a log of any size: the lines come out
// exactly as Open decodes them (decodeLogFile), but at most as many lines as the program can
// hold are kept, and a line is kept only up to a length no reading line comes near. Memory
// stays bounded whatever the file holds.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/log/log_files.h"
#include "core/log/reading_log.h"
#include "core/text/utf8.h"

namespace inc {

class LogLineCollector {
 public:
  static constexpr std::size_t kMaxLines = ValueArrays::kSlots;
  static constexpr std::size_t kMaxLineBytes = 4096;

  // The next bytes of the file, in order, in pieces of any size.
  void feed(std::string_view bytes);
  // False once nothing more in the file can change the result (the lines kept are complete
  // and there is one more line): the reader may stop reading.
  bool wantsMore() const;
  // The end of the file: the kept lines, decoded.
  LogFileLines finish();

  // The file has lines past the first kMaxLines.
  bool hasMoreLines() const { return moreLines_; }
  // Lines longer than kMaxLineBytes, of which only the first kMaxLineBytes bytes were kept.
  std::size_t cutLines() const { return cutLines_; }
  std::size_t firstCutLine() const { return firstCutLine_; }

 private:
  void feedBody(std::string_view bytes);
  void endLine();
  void keep(std::string_view part);

  std::string head_;  // the first bytes until the byte order mark can be judged
  bool headDone_ = false;
  bool bom_ = false;
  Utf8Checker utf8_;
  bool pendingCr_ = false;  // the last byte was a CR: an LF right after it belongs to it
  bool lineOpen_ = false;   // bytes of a line not yet ended have come
  bool lastWasBreak_ = false;
  std::vector<std::string> lines_;
  std::string current_;
  bool moreLines_ = false;
  std::size_t cutLines_ = 0;
  std::size_t firstCutLine_ = 0;
  bool currentCut_ = false;
};

}  // namespace inc
