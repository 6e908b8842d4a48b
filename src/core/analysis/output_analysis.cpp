#include "core/analysis/output_analysis.h"

#include <array>

#include "core/log/reading_line.h"

namespace inc {
namespace {

// "L" tells the two tray outputs apart by word: character 5 wins when both are on.
constexpr std::array<AnalysisKind, 7> kKinds = {{
    {'L', "- Движение лотков -", {{5, "Реверс  "}, {6, "Движение"}}, EventDetail::None},
    {'H', "- Влажность -", {{4, "Увлажнение включено"}, {}}, EventDetail::Humidity},
    {'D', "- Разность между Т1 и Т2 -", {{3, "Включение"}, {}}, EventDetail::Temperatures},
    {'N', "- Включение вывода НАГРЕВ ВОДЫ (2) -", {{2, "Включение"}, {}}, EventDetail::Temperatures},
    {'Z', "- Звуковая сигнализация -", {{1, "Включение"}, {}}, EventDetail::None},
    {'O', "- Включение вывода охлаждения -", {{7, "Включение"}, {}}, EventDetail::None},
    {'A', "- Включение вывода аварийного реле -", {{8, "Включение"}, {}}, EventDetail::None},
}};

}  // namespace

std::span<const AnalysisKind> analysisKinds() { return kKinds; }

const AnalysisKind* findAnalysis(char code) {
  for (const auto& k : kKinds)
    if (k.code == code) return &k;
  return nullptr;
}

OutputAnalysis::OutputAnalysis(const AnalysisKind& kind) : kind_(kind) {
  result_.emplace_back(kind.header);
}

std::string_view OutputAnalysis::onWord(std::string_view outs) const {
  for (const OnRule& r : kind_.rules)
    if (r.output != 0 && outputOn(outs, r.output)) return r.word;
  return {};
}

void OutputAnalysis::feed(std::string_view line) {
  if (line.empty()) return;
  const std::string_view word = onWord(outsField(line));
  if (!word.empty()) {
    current_ = word;
    on_ = true;
  } else {
    if (on_) current_ = kOffEventWord;
    on_ = false;
  }
  if (current_.empty()) return;
  if (current_ != lastWritten_) writeEvent(line, current_);
  lastWritten_ = current_;
}

void OutputAnalysis::writeEvent(std::string_view line, std::string_view word) {
  std::string e;
  e.reserve(96);
  e += blankField(line, 5);
  e += "  ";
  e += blankField(line, 6);
  e += "    ";
  e += word;
  switch (kind_.detail) {
    case EventDetail::None: break;
    case EventDetail::Humidity:
      e += "  ";
      e += get_HM(line);
      e += '%';
      break;
    case EventDetail::Temperatures:
      e += "  T1=";
      e += get_T1(line);
      e += " T2=";
      e += get_T2(line);
      break;
  }
  result_.push_back(std::move(e));
}

std::vector<std::string> runOutputAnalysis(const AnalysisKind& kind, const ReadingLog& log) {
  OutputAnalysis a(kind);
  const std::size_t n = log.lineCount();
  for (std::size_t i = 0; i < n; ++i) a.feed(log.line(i));
  return a.takeResult();
}

}  // namespace inc
