#pragma once
// The reading log kept in the text view itself, so that what the operator types is part of
// the log. One text block per line; the view never shows an extra empty block at the end.
#include <QPlainTextEdit>

#include "core/log/reading_log.h"

namespace inc::gui {

class MemoReadingLog final : public ReadingLog {
 public:
  explicit MemoReadingLog(QPlainTextEdit* view);

  std::size_t lineCount() const override;
  std::string line(std::size_t i) const override;
  void append(std::string_view line) override;
  void clear() override;
  void replaceAll(std::vector<std::string> lines, bool endsWithBreak) override;
  bool modified() const override;
  void setModified(bool modified) override;
  bool endsWithBreak() const override { return endsWithBreak_; }
  // One walk along the blocks instead of a search per line (the chart asks for 5050 at once).
  void markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const override;

 private:
  void followTail();

  QPlainTextEdit* view_;
  bool endsWithBreak_ = false;
  bool singleEmptyLine_ = false;
};

}  // namespace inc::gui
