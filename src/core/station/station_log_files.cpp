// The main window's handlers that keep the reading log on disk and hand it out: the periodic
// save to the daily log file, Save As, Open, the column copies, Clear and the legend.
#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <system_error>

#include "core/log/log_clipboard.h"
#include "core/log/log_files.h"
#include "core/station/station.h"
#include "core/text/cp1251.h"

namespace inc {

namespace fs = std::filesystem;

namespace {

// Seconds since 1970-01-01 of a local date and time, for intervals between two of them.
long long secondsOf(const LocalDateTime& t) {
  using namespace std::chrono;
  const sys_days day =
      year{t.year} / month{static_cast<unsigned>(t.month)} / std::chrono::day{static_cast<unsigned>(t.day)};
  return duration_cast<seconds>(day.time_since_epoch()).count() + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

fs::path Station::dailyLogFile() const { return *logDir_ / dailyLogFileName(ports_.clock->now()); }

// The day's file, created (with its directory) when it is missing. A new file means a new day:
// the lines shown so far went to earlier files and are cleared - unless saving is off, in which
// case they were never written anywhere and stay for the closing question.
Status Station::prepareDailyLogFile(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(file, ec)) return {};
  if (ec) return Failure{ec.message()};
  if (!fs::exists(*logDir_, ec)) {
    if (ec) return Failure{ec.message()};
    fs::create_directories(*logDir_, ec);
    if (ec) return Failure{ec.message()};
  }
  if (Status created = writeFileBytes(file, {}, false); !created) return created;
  if (options_.SaveIntervalMinutes != 0) clearLogLines();
  return {};
}

// A streak of failing saves is told once, when it starts; its end is told too.
void Station::saveFailed(const fs::path& file) {
  ports_.observer->logWriteFailed();
  if (saveFailing_) return;
  saveFailing_ = true;
  ports_.display->showBalloon("Внимание!", "Не могу записать файл: " + pathText(file), 50);
}

void Station::saveSucceeded(const fs::path& file) {
  if (!saveFailing_) return;
  saveFailing_ = false;
  ports_.display->setStatusText("Файл снова записывается: " + pathText(file));
}

void Station::savePending() {
  if (!logDir_) {
    PendingLogText.clear();  // no daily files in this run: nothing waits for one
    return;
  }
  fs::path file;
  try {
    file = dailyLogFile();
    if (!prepareDailyLogFile(file)) return saveFailed(file);
    if (!PendingLogText.empty() && !appendToDailyFile(file, PendingLogText)) return saveFailed(file);
    PendingLogText.clear();
    // Saving on: every reading shown so far is on disk now (with saving off the lines were
    // never pending and wait for their own write).
    if (options_.SaveIntervalMinutes != 0) firstLiveLine_ = ports_.log->lineCount();
    saveSucceeded(file);
  } catch (const std::exception&) {
    // The pending text stays whole and goes out with the next save.
    saveFailed(file);
  }
}

// With saving off, the lines of this run exist nowhere else: they are appended to the day's
// file, framed as the periodic save frames readings, and count as written once there.
bool Station::appendLogToDailyFile() {
  if (!logDir_) return true;  // this run keeps no daily files
  fs::path file;
  try {
    file = dailyLogFile();
    if (!prepareDailyLogFile(file)) {
      saveFailed(file);
      return false;
    }
    const std::size_t n = ports_.log->lineCount();
    const std::string text = unwrittenLines();
    if (!text.empty() && !appendToDailyFile(file, text)) {
      saveFailed(file);
      return false;
    }
    firstLiveLine_ = n;
    saveSucceeded(file);
    return true;
  } catch (const std::exception&) {
    saveFailed(file);
    return false;
  }
}

Status Station::appendToDailyFile(const fs::path& file, std::string_view readings) {
  const std::string bytes = utf8ToCp1251(readings);
  ports_.journal->saving(file, bytes.size());
  const Status written = writeFileBytes(file, bytes, true);
  ports_.journal->saved(written.ok());
  return written;
}

std::string Station::unwrittenReadings() const {
  if (options_.SaveIntervalMinutes != 0 || !logDir_) return PendingLogText;
  return PendingLogText + unwrittenLines();
}

std::string Station::unwrittenLines() const {
  std::string text;
  const std::size_t n = ports_.log->lineCount();
  for (std::size_t i = firstLiveLine_; i < n; ++i) {
    const std::string line = ports_.log->line(i);
    if (line.empty()) continue;
    text += "\r\n";
    text += line;
  }
  return text;
}

bool Station::closingSave() {
  savePending();
  if (options_.SaveIntervalMinutes == 0) appendLogToDailyFile();
  return !hasUnwrittenReadings();
}

// Decided without building the text: the answer is still there when memory has run out.
bool Station::hasUnwrittenReadings() const {
  if (!PendingLogText.empty()) return true;
  if (options_.SaveIntervalMinutes != 0 || !logDir_) return false;
  const std::size_t n = ports_.log->lineCount();
  for (std::size_t i = firstLiveLine_; i < n; ++i)
    if (!ports_.log->line(i).empty()) return true;
  return false;
}

// The log is full: what it holds goes to the daily file, then its lines are cleared.
void Station::rollOverFullLog() {
  if (options_.SaveIntervalMinutes != 0) {
    savePending();  // what fails stays pending; the log's lines are on their way
    clearLogLines();
    return;
  }
  // Saving off: the lines stay until they are written. A write that failed is not tried at
  // every reading (each try writes the whole log), only again after a while.
  const long long now = secondsOf(ports_.clock->now());
  if (capacityWriteFailedAt_ && now - *capacityWriteFailedAt_ < schedule::kCapacityRetrySeconds &&
      now >= *capacityWriteFailedAt_)
    return;
  if (!appendLogToDailyFile()) {
    capacityWriteFailedAt_ = now;
    return;
  }
  capacityWriteFailedAt_.reset();
  clearLogLines();
}

void Station::clearLogLines() {
  graph_->settleCurves();  // a chart window not yet filled keeps the lines it was asked for
  ports_.log->clear();
  firstLiveLine_ = 0;
}

std::string Station::saveDialogFileName() const { return dailyLogFileName(ports_.clock->now()); }

bool Station::saveLogAs(const fs::path& chosenFile) {
  try {
    std::error_code ec;
    if (fs::exists(chosenFile, ec) && !ports_.dialogs->askYesNo(kOverwriteQuestion, kOverwriteCaption))
      return false;
    const Status written = writeFileBytes(chosenFile, utf8ToCp1251(saveAsText(*ports_.log)), false);
    if (!written) {
      ports_.dialogs->showMessage(written.error());
      return false;
    }
    ports_.log->setModified(false);
    return true;
  } catch (const std::exception& e) {
    ports_.dialogs->showMessage(e.what());
    return false;
  }
}

bool Station::openLog(const fs::path& chosenFile) {
  try {
    ports_.display->setStatusText(pathText(chosenFile));
    // Read first: a file that cannot be read must not cost the operator the log on screen.
    graph_->settleCurves();  // the window asked for before draws the lines it was asked for
    auto loaded = readLogFile(chosenFile);
    if (!loaded) {
      ports_.dialogs->showMessage(loaded.error());
      return false;
    }
    const RebuildResult rebuilt =
        rebuildValueArrays(loaded->lines, *values_, graph_->outputChoice(), format_);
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
    showChartEndingAt(static_cast<long>(n) - 1);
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

void Station::clearLog() {
  try {
    savePending();
    graph_->clearAllCurves();
    clearLogLines();
    ports_.display->setStatusText("");
  } catch (const std::exception&) {
    ports_.display->setStatusText("Ошибка!");
  }
}

void Station::showOutputLegend() { ports_.dialogs->showMessage(kOutLegend); }

}  // namespace inc
