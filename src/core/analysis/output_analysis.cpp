/*
 * Turns reading log lines into a text of on and off events for one output. A table row supplies
 * the header, the rules for "on" and the detail to print. OutputAnalysis takes the lines in log
 * order, derives an event word from each non-empty one and appends an event when that word differs
 * from the last one. This comparison lives in the object's state, so an object serves one run of
 * one analysis. runOutputAnalysis() drives a whole log through it.
 */
#include "core/analysis/output_analysis.h"

#include <array>

#include "core/log/reading_line.h"

namespace inc {
namespace {

// "L" tells the two tray outputs apart by word: character 5 wins when both are on.
// clang-format off
constexpr std::array<AnalysisKind, 7> kKinds = {{
    {'L', "Перевороты лотков", "Перевороты лотков", "- Движение лотков -",
     {{5, "Реверс  "}, {6, "Движение"}}, EventDetail::None},
    {'H', "Влажность", "Влажность", "- Влажность -", {{4, "Увлажнение включено"}, {}}, EventDetail::Humidity},
    {'D', "Разность T1 T2", "Разность T1 T2", "- Разность между Т1 и Т2 -", {{3, "Включение"}, {}},
     EventDetail::Temperatures},
    {'N', "Нагрев воды", "Нагрев воды", "- Включение вывода НАГРЕВ ВОДЫ (2) -", {{2, "Включение"}, {}},
     EventDetail::Temperatures},
    {'Z', "Звуковой сигнал", "Звуковой сигнал", "- Звуковая сигнализация -", {{1, "Включение"}, {}},
     EventDetail::None},
    {'O', "Охлаждение", "Аварийное охлаждение", "- Включение вывода охлаждения -", {{7, "Включение"}, {}},
     EventDetail::None},
    {'A', "Аварийное реле", "Аварийное реле", "- Включение вывода аварийного реле -", {{8, "Включение"}, {}},
     EventDetail::None},
}};
// clang-format on

}  // namespace

std::span<const AnalysisKind> analysisKinds() { return kKinds; }

const AnalysisKind* findAnalysis(char code) {
  for (const auto& k : kKinds)
    if (k.code == code) return &k;
  return nullptr;
}

// The kind is held by reference and must outlive the object; rows from analysisKinds() or
// findAnalysis() do, being constants.
OutputAnalysis::OutputAnalysis(const AnalysisKind& kind, std::size_t lines) : kind_(kind) {
  constexpr std::size_t kEventBytes = 128;  // an event line with temperatures and status words
  text_.reserve(64 + lines * kEventBytes);
  text_ = kind.header;
  text_ += '\n';
}

// The views returned point at the words of the kind's rules, not into the line, so feed() may keep
// them after the line is gone.
std::string_view OutputAnalysis::onWord(std::string_view outs) const {
  // Output 0 marks the unused second rule of most rows and must be skipped before outputOn() is
  // asked.
  for (const OnRule& r : kind_.rules)
    if (r.output != 0 && outputOn(outs, r.output)) return r.word;
  return {};
}

void OutputAnalysis::feed(std::string_view line) {
  // An empty line leaves the state alone, so it does not end a run of "on" lines.
  if (line.empty()) return;
  const std::string_view word = onWord(outsField(line));
  if (!word.empty()) {
    current_ = word;
    on_ = true;
  } else {
    // The off word is set only when leaving an "on" run. Lines that are off before the first run
    // leave current_ empty and write nothing: off, on, on, off gives events at the second and the
    // fourth line.
    if (on_) current_ = kOffEventWord;
    on_ = false;
  }
  if (current_.empty()) return;
  // Comparing words rather than the on state also reports a change between the two words of "L"
  // while an output stays on.
  if (current_ != lastWritten_) writeEvent(line, current_);
  lastWritten_ = current_;
}

namespace {

// A temperature as get_T1 and get_T2 give it: its first decimal point shown as a comma.
void appendWithDecimalComma(std::string& out, std::string_view number) {
  const std::size_t point = number.find('.');
  if (point == std::string_view::npos) {
    out += number;
    return;
  }
  out += number.substr(0, point);
  out += ',';
  out += number.substr(point + 1);
}

}  // namespace

// Appends straight to text_. The fields come from the line that caused the event, so they show the
// reading at the moment of switching.
void OutputAnalysis::writeEvent(std::string_view line, std::string_view word) {
  std::string& e = text_;
  e += blankField(line, 5);
  e += "  ";
  e += blankField(line, 6);
  e += "    ";
  e += word;
  switch (kind_.detail) {
    case EventDetail::None: break;
    case EventDetail::Humidity:
      e += "  ";
      e += equalsField(line, 4);
      e += '%';
      break;
    case EventDetail::Temperatures:
      e += "  T1=";
      appendWithDecimalComma(e, equalsField(line, 1));
      e += " T2=";
      appendWithDecimalComma(e, equalsField(line, 2));
      break;
  }
  e += '\n';
}

std::string runOutputAnalysis(const AnalysisKind& kind, const ReadingLog& log) {
  const std::size_t n = log.lineCount();
  OutputAnalysis a(kind, n);
  for (std::size_t i = 0; i < n; ++i) a.feed(log.line(i));
  return a.takeText();
}

}  // namespace inc
