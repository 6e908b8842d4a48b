// The main menu, in its order, and the windows and dialogs its items open.
#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>

#include "core/analysis/output_analysis.h"
#include "core/config/settings.h"
#include "gui/about_dialog.h"
#include "gui/analysis_window.h"
#include "gui/log_menus.h"
#include "gui/main_window.h"
#include "gui/params_window.h"
#include "gui/port_setup_dialog.h"
#include "gui/qt_text.h"
#include "gui/settings_dialog.h"
#include "platform/autostart.h"

namespace inc::gui {
// Builds the menu bar and handles what its items trigger. Each item is an action wired to a small
// lambda, which calls the station directly, opens a dialog, or forwards to one of the handlers
// below. The station's commands run at once, while the dialogs and windows here live on the stack
// and block in exec() until closed. Port settings accepted here stay in memory until FormClose
// collects them, whereas a chosen log font is written to the configuration file straight away.
void MainWindow::buildMainMenu() {
  // The window is the connection's context object, so the handlers, which capture it, are
  // disconnected when it is destroyed.
  const auto item = [this](QMenu* menu, const char* caption, auto handler) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
  item(file, "Открыть..", [this] { openLogFile(*dialogs_, *station_); });      // NLoad1Click
  item(file, "Сохранить как..", [this] { saveLogAs(*dialogs_, *station_); });  // NSave1Click
  file->addSeparator();
  // Goes through closeEvent, so the operator is still asked about the log and may keep the program
  // running.
  item(file, "Выход", [this] { close(); });  // N1Click

  QMenu* edit = menuBar()->addMenu(QStringLiteral("Правка"));
  item(edit, "Сброс тревоги", [this] { N21Click(); });
  edit->addSeparator();
  item(edit, "Копировать в буфер обмена Т1", [this] { NCopyT1Click(); });
  item(edit, "Копировать в буфер обмена Т2", [this] { NCopyT2Click(); });
  item(edit, "Копировать в буфер обмена Т3", [this] { NCopyT3Click(); });
  item(edit, "Копировать в буфер обмена HM", [this] { NCopyHMClick(); });
  edit->addSeparator();
  item(edit, "Очистить", [this] { NClearClick(); });

  QMenu* analysis = menuBar()->addMenu(QStringLiteral("Анализ"));
  // N13Click ... N19Click, in the analyses' order.
  for (const AnalysisKind& kind : analysisKinds())
    item(analysis, kind.mainMenuCaption, [this, code = kind.code] { openAnalysis(code); });
  analysis->addSeparator();
  item(analysis, "Справка", [this] { N23Click(); });

  QMenu* settings = menuBar()->addMenu(QStringLiteral("Настройки"));
  item(settings, "Ком порт", [this] { NComPortClick(); });
  item(settings, "Настройки", [this] { N3Click(); });
  item(settings, "Шрифт", [this] { NFontClick(); });
  settings->addSeparator();
  item(settings, "Данные регулятора", [this] { NMegaEepClick(); });
  settings->addSeparator();
  item(settings, "О программе", [this] { NAboutClick(); });
}

void MainWindow::N21Click() { station_->resetAlarms(); }
void MainWindow::NCopyT1Click() { station_->copyColumn(get_T1); }
void MainWindow::NCopyT2Click() { station_->copyColumn(get_T2); }
void MainWindow::NCopyT3Click() { station_->copyColumn(get_T3); }
void MainWindow::NCopyHMClick() { station_->copyColumn(get_HM); }
void MainWindow::NClearClick() { station_->clearLog(); }
void MainWindow::N23Click() { station_->showOutputLegend(); }

void MainWindow::NComPortClick() {
  // Only the settings in memory change: the open port stays as it is, the file gets them at
  // closing.
  platform::SerialPort& serial = host_->serial();
  // The dialog's settings are read back only on acceptance; after a cancel the serial port's
  // settings are untouched.
  PortSetupDialog d(serial.settings(), this);
  if (d.exec() == QDialog::Accepted) serial.setSettings(d.settings());
}

void MainWindow::N3Click() {
  // The autostart entry is opened for this dialog only, as it stands now.
  std::unique_ptr<Autostart> systemEntry;
  // Declared ahead of the dialog and so destroyed after it: deps carries only a raw pointer to the
  // entry. When autostart_ is set, it is used instead and no system entry is opened.
  if (autostart_ == nullptr) systemEntry = platform::systemAutostart();
  SettingsForm::Deps deps;
  deps.iniPath = configFile();
  const QString exe = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
  deps.autostartCommand = autostartCommand(pathFromQt(exe), autostartOptions_);
  deps.options = station_->options();
  deps.applyOptions = [station = station_](const Options& o) { station->applyOptions(o); };
  deps.timers = &host_->timers();
  deps.autostart = autostart_ != nullptr ? autostart_ : systemEntry.get();
  deps.dialogs = dialogs_;
  // An address, not a copy: the dialog is given the tray logic's own flag.
  deps.minimizeToTray = &tray_->logic().MinimizeToTray;
  TFormSettings d(deps, *sound_, *dialogs_, this);
  d.exec();
}

void MainWindow::NFontClick() {
  // FontDialog1Apply: the memo takes the font at once and keeps it for the run; nothing is written.
  const auto chosen = dialogs_->chooseFont(memo_->font(), [this](const QFont& f) { setLogFont(f); });
  if (!chosen) return;  // Cancel writes nothing
  // saveLogFont runs only after a confirmed choice. A failed write shows its error but does not
  // return, so the font below is still applied for this run.
  if (const Status saved = saveLogFont(configFile(), chosen->family().toStdString(), chosen->pointSize());
      !saved)
    dialogs_->showMessage(saved.error());
  setLogFont(*chosen);
}

void MainWindow::NAboutClick() {
  // dashboardNote_ is the text servingStarted stored, and it is empty if that text was empty.
  AboutDialog d(qPathText(dataDir_.path), this, dashboardNote_);
  d.exec();
}

void MainWindow::NMegaEepClick() {
  ParamsWindow w(station_->params(), station_->numberFormat(), this);
  w.exec();
}

// The menu lambda captured code by value, because the loop's reference to its analysis kind is
// gone by the time the item is clicked.
void MainWindow::openAnalysis(char code) {
  AnalysisWindow w(*station_, code, configFile(), *dialogs_, this);
  w.exec();
}

}  // namespace inc::gui
