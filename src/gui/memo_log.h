#pragma once
// The reading log kept in the text view itself (Memo1), so that what the operator types is part
// of the log: the view holds the lines, this gives the core its interface to them.
#include "core/log/reading_log.h"
#include "gui/log_view.h"

namespace inc::gui {

class MemoReadingLog final : public ReadingLog {
 public:
  explicit MemoReadingLog(LogView* view) : view_(view) {}

  std::size_t lineCount() const override { return view_->lines().size(); }
  std::string line(std::size_t i) const override;
  void append(std::string_view line) override;
  void clear() override;
  void replaceAll(std::vector<std::string> lines, bool endsWithBreak) override;
  bool modified() const override { return view_->modified(); }
  void setModified(bool modified) override { view_->setModified(modified); }
  bool endsWithBreak() const override { return endsWithBreak_; }
  void copyLine(std::size_t i, std::string& out) const override;
  void markEmptyLines(std::size_t first, std::span<std::uint8_t> out) const override;

 private:
  LogView* view_;
  bool endsWithBreak_ = false;
};

}  // namespace inc::gui
