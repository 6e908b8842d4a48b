// The main window's own handlers: the band edits' change rule, the close question and the
// analysis behind the menu "Анализ".
#include <exception>

#include "core/analysis/output_analysis.h"
#include "core/station/station.h"

namespace inc {

void Station::applyBandTexts(const BandTexts& texts) { parseBandTexts(texts, bands_, format_); }

bool Station::askBeforeClosing(const std::function<void()>& saveAs) {
  // Every reading received so far reaches today's file before anything is asked.
  savePending();
  if (ports_.log->modified()) {
    switch (ports_.dialogs->askYesNoCancel("Сохранить статистику?", "Завершение работы")) {
      case Dialogs::Answer::Cancel: return false;
      case Dialogs::Answer::Yes:
        if (saveAs) saveAs();  // reports its own errors; closing goes ahead either way
        break;
      case Dialogs::Answer::No: break;
    }
  }
  try {
    if (ports_.serial->isOpen()) ports_.serial->close();
  } catch (const std::exception&) {
    // A port that fails to close is let go with the program.
  }
  // The readings that came while the question (and the Save As it led to) was on screen belong
  // in today's file like every other: the port is closed now, so this save is the last one.
  savePending();
  return true;
}

std::optional<std::string> Station::analyseOutput(char code) {
  AnalysisCode = code;
  const AnalysisKind* kind = findAnalysis(AnalysisCode);
  if (kind == nullptr) return std::nullopt;
  std::string text = runOutputAnalysis(*kind, *ports_.log);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace inc
