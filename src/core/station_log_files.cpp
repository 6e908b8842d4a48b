// The main window's handlers that keep the reading log on disk and hand it out: the periodic
// save to the daily log file, Save As, Open, the column copies, Clear and the legend.
#include <algorithm>
#include <exception>
#include <limits>
#include <system_error>

#include "core/log/log_clipboard.h"
#include "core/log/log_files.h"
#include "core/station.h"
#include "core/text/cp1251.h"

namespace inc {

namespace fs = std::filesystem;

// The day's file, created (with its directory, one level) when it is missing. A new file means
// a new day: the lines shown so far went to earlier files and are cleared - unless saving is
// off, in which case they were never written anywhere and stay for the closing question.
std::optional<fs::path> Station::prepareDailyLogFile() {
  const fs::path file = *logDir_ / dailyLogFileName(ports_.clock->now());
  std::error_code ec;
  if (fs::exists(file, ec)) return file;
  if (ec) return std::nullopt;
  if (!fs::exists(*logDir_, ec)) {
    if (ec || !fs::create_directory(*logDir_, ec)) return std::nullopt;
  }
  std::string error;
  if (!writeFileBytes(file, {}, false, error)) return std::nullopt;
  if (options.SaveIntervalMinutes != 0) clearLogLines();
  return file;
}

void Station::TimerSaveFileTimer() {
  try {
    if (!logDir_) {
      PendingLogText.clear();  // no daily files in this run: nothing waits for one
      return;
    }
    const auto file = prepareDailyLogFile();
    if (!file) return;
    if (!PendingLogText.empty()) {
      std::string error;
      if (!writeFileBytes(*file, utf8ToCp1251(PendingLogText), true, error)) return;
    }
    PendingLogText.clear();
  } catch (const std::exception&) {
    // Silent by design: the pending text stays whole and goes out with the next save.
  }
}

// With saving off, the lines the decoder is about to clear at the capacity limit exist nowhere
// else: they are appended to the day's file, framed as the periodic save frames readings.
bool Station::appendLogToDailyFile() {
  if (!logDir_) return true;  // this run keeps no daily files
  try {
    const auto file = prepareDailyLogFile();
    if (!file) return false;
    std::string text;
    const std::size_t n = ports_.log->lineCount();
    for (std::size_t i = firstLiveLine_; i < n; ++i) {
      const std::string line = ports_.log->line(i);
      if (line.empty()) continue;
      text += "\r\n";
      text += line;
    }
    std::string error;
    return writeFileBytes(*file, utf8ToCp1251(text), true, error);
  } catch (const std::exception&) {
    return false;
  }
}

void Station::clearLogLines() {
  ports_.log->clear();
  firstLiveLine_ = 0;
}

std::string Station::saveDialogFileName() const { return dailyLogFileName(ports_.clock->now()); }

bool Station::NSave1Click(const fs::path& chosenFile) {
  try {
    std::error_code ec;
    if (fs::exists(chosenFile, ec) && !ports_.dialogs->askYesNo(kOverwriteQuestion, kOverwriteCaption))
      return false;
    std::string error;
    if (!writeFileBytes(chosenFile, utf8ToCp1251(saveAsText(*ports_.log)), false, error)) {
      ports_.dialogs->showMessage(error);
      return false;
    }
    ports_.log->setModified(false);
    return true;
  } catch (const std::exception& e) {
    ports_.dialogs->showMessage(e.what());
    return false;
  }
}

bool Station::NLoad1Click(const fs::path& chosenFile) {
  try {
    ports_.display->setStatusText(pathText(chosenFile));
    // Read first: a file that cannot be read must not cost the operator the log on screen.
    std::string error;
    auto loaded = readLogFile(chosenFile, error);
    if (!loaded) {
      ports_.dialogs->showMessage(error);
      return false;
    }
    const RebuildResult rebuilt =
        rebuildValueArrays(loaded->lines, *values_, outputChoice, format_);
    const std::size_t n = loaded->lines.size();
    ports_.log->replaceAll(std::move(loaded->lines), loaded->endsWithBreak);
    firstLiveLine_ = n;
    if (rebuilt.outcome == RebuildResult::Outcome::ConversionError) {
      // The lines stay loaded; curves and navigation keep their previous state.
      ports_.dialogs->showMessage(rebuilt.message);
      return false;
    }
    if (rebuilt.outcome == RebuildResult::Outcome::TooManyLines)
      ports_.dialogs->showMessage(kTooManyLinesMessage);
    BuildCurves(static_cast<long>(n) - 1);
    if (n >= 2) {
      const int last = static_cast<int>(std::min<std::size_t>(n - 1, std::numeric_limits<int>::max()));
      ports_.display->setAllGrafScrollBar(last, last);
    }
    graph_->refreshXRange();
    return true;
  } catch (const std::exception& e) {
    ports_.dialogs->showMessage(e.what());
    return false;
  }
}

void Station::copyColumn(std::string (*extract)(std::string_view)) {
  try {
    const std::string text = columnText(*ports_.log, extract);
    if (!text.empty()) ports_.clipboard->setText(text);  // an empty log leaves the clipboard alone
  } catch (const std::exception&) {
    // A copy that fails leaves the clipboard as it was; nothing is reported.
  }
}

void Station::NCopyT1Click() { copyColumn(&get_T1); }
void Station::NCopyT2Click() { copyColumn(&get_T2); }
void Station::NCopyT3Click() { copyColumn(&get_T3); }
void Station::NCopyHMClick() { copyColumn(&get_HM); }

void Station::NClearClick() {
  try {
    TimerSaveFileTimer();
    graph_->clearAllCurves();
    clearLogLines();
    ports_.display->setStatusText("");
  } catch (const std::exception&) {
    ports_.display->setStatusText("Ошибка!");
  }
}

void Station::N23Click() { ports_.dialogs->showMessage(kOutLegend); }

}  // namespace inc
