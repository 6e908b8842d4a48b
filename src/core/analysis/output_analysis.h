#pragma once
// Output event analysis: from the reading log, when one controller output was switched on and
// when off again. The seven analyses differ only in a row of the table; the algorithm is one.
#include <span>
#include <string>
#include <string_view>

#include "core/log/reading_log.h"

namespace inc {

// What follows the event word on an event line.
enum class EventDetail {
  None,
  Humidity,      // "  " + HM + "%"
  Temperatures,  // "  T1=" + T1 + " T2=" + T2
};

// The output is on in a line when OUT character `output` is that digit; the first rule that
// holds gives the event word.
struct OnRule {
  int output = 0;  // 0: no rule
  const char* word = "";
};

struct AnalysisKind {
  char code;
  // The item in the main window's "Анализ" menu, and in the analysis window's own (the two
  // differ for "O").
  const char* mainMenuCaption;
  const char* windowMenuCaption;
  const char* header;
  OnRule rules[2];
  EventDetail detail;
};

inline constexpr const char* kOffEventWord = "_Выключение";

// The seven analyses, in the order of the menu.
std::span<const AnalysisKind> analysisKinds();
// The analysis for an AnalysisCode; nullptr for any other character.
const AnalysisKind* findAnalysis(char code);

// One run: the header, then an event line at the first line of every run of lines in which the
// output is on, and an off line at the first line after such a run. Fed line by line; the
// result is one text, every line of it ended by '\n' (a log of 100000 readings can give as
// many event lines, so they are not kept one by one).
class OutputAnalysis {
 public:
  // `lines`: how many lines will be fed, when known. Room for an event on each of them is
  // reserved up front: address space only, touched as the text grows, so a run that writes
  // an event on every line does not copy its text over and over while growing.
  explicit OutputAnalysis(const AnalysisKind& kind, std::size_t lines = 0);
  void feed(std::string_view line);
  const std::string& text() const { return text_; }
  std::string takeText() { return std::move(text_); }
  // The text so far has been passed on (a command streams it out as the log is read): the next
  // event lines start a new text.
  void clearText() { text_.clear(); }

 private:
  std::string_view onWord(std::string_view outs) const;
  void writeEvent(std::string_view line, std::string_view word);

  const AnalysisKind& kind_;
  std::string_view current_;      // the event word of the latest change
  std::string_view lastWritten_;  // the event word last written (or passed over as repeated)
  bool on_ = false;
  std::string text_;
};

// The whole log as it stands now (its line count taken once).
std::string runOutputAnalysis(const AnalysisKind& kind, const ReadingLog& log);

}  // namespace inc
