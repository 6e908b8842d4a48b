#include "gui/memo_log.h"

namespace inc::gui {

std::string MemoReadingLog::line(std::size_t i) const {
  const auto& lines = view_->lines();
  return i < lines.size() ? lines[i] : std::string();
}

void MemoReadingLog::copyLine(std::size_t i, std::string& out) const {
  const auto& lines = view_->lines();
  if (i < lines.size()) {
    out.assign(lines[i]);
  } else {
    out.clear();
  }
}

void MemoReadingLog::append(std::string_view line) {
  if (view_->lines().empty()) endsWithBreak_ = true;  // an empty log grows as "line CR LF"
  view_->appendLine(line);
}

void MemoReadingLog::clear() {
  view_->clearLines();
  endsWithBreak_ = false;
}

void MemoReadingLog::replaceAll(std::vector<std::string> lines, bool endsWithBreak) {
  // A file of one empty line is a log of one line, although the view shows nothing.
  const bool loneEmptyLine = lines.size() == 1 && lines[0].empty();
  view_->setLines(std::move(lines), loneEmptyLine);
  endsWithBreak_ = endsWithBreak;
  view_->setModified(false);
}

void MemoReadingLog::markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const {
  const auto& lines = view_->lines();
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::size_t i = first + k;
    out[k] = (i >= lines.size() || lines[i].empty()) ? 1 : 0;
  }
}

}  // namespace inc::gui
