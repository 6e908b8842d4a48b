#pragma once
// TFormLog, "Данные": the output event analysis of the reading log. Its own menu runs another
// analysis, closes the window, copies the whole result or chooses the result's font (stored as
// "NameLog"/"SizeLog" and read at every opening).
#include <QDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <filesystem>

#include "core/station/station.h"
#include "gui/qt_dialogs.h"

namespace inc::gui {

class AnalysisWindow final : public QDialog {
  Q_OBJECT
 public:
  // Runs the analysis `code` selects (the main window's menu item) before the window is shown.
  AnalysisWindow(Station& station, char code, std::filesystem::path iniPath, QtDialogs& dialogs,
                 QWidget* parent = nullptr);

  QPlainTextEdit* result() const { return memo_; }
  QMenuBar* menu() const { return menuBar_; }

  // N2Click ... N8Click: AnalysisCode := code, run.
  void chooseAnalysis(char code) { RunAnalysis(code); }
  // AnalysisCode := code, and the analysis it selects into the result; any other code leaves
  // the text.
  void RunAnalysis(char code);
  // N12Click "Копировать все": the whole text selected and copied.
  void N12Click();
  // N13Click "Шрифт": on OK the result's face and size, written to the configuration file.
  void N13Click();

 private:
  void buildMenu();

  Station& station_;
  std::filesystem::path iniPath_;
  QtDialogs& dialogs_;
  QMenuBar* menuBar_;
  QPlainTextEdit* memo_;
};

}  // namespace inc::gui
