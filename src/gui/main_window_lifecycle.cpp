// The start-up sequence (FormCreate) and the closing sequence (FormCloseQuery, FormClose).
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "core/config/station_settings.h"
#include "core/station_config.h"
#include "gui/log_menus.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "platform/http_dashboard.h"
#include "platform/mqtt_client.h"

namespace inc::gui {
namespace {

const QString kNotRescued = QStringLiteral(
    "Не удалось записать показания ни в журнал, ни в запасной файл. Они остаются в журнале "
    "восстановления и будут записаны при следующем запуске.");

QString dataDirectoryNote(const DataDirectory& dir) {
  QString where;
  switch (dir.source) {
    case DataDirSource::CommandLine: where = QStringLiteral("задана в командной строке"); break;
    case DataDirSource::ExecutableDirectory: where = QStringLiteral("папка программы"); break;
    case DataDirSource::UserDataDirectory: where = QStringLiteral("папка пользователя"); break;
  }
  return QStringLiteral("Папка настроек и журналов (%1): %2").arg(where, qPathText(dir.path));
}

// Values of the configuration file that could not be taken as they stood, told once: in the
// status bar (the tool tip keeps them all when later news replaces the text) and on stderr.
void tellSettingProblems(QLabel* status, const std::vector<SettingProblem>& problems,
                         const std::filesystem::path& ini) {
  if (problems.empty()) return;
  QStringList texts;
  for (const SettingProblem& p : problems) {
    texts << QString::fromStdString(describeSettingProblem(p, ini));
    qWarning().noquote() << texts.back();
  }
  status->setText(texts.join(QStringLiteral("; ")));
  status->setToolTip(status->toolTip() + QStringLiteral("\n") + texts.join(QStringLiteral("\n")));
}

}  // namespace

void MainWindow::FormCreate() {
  const std::filesystem::path ini = configFile();
  tray_->showIcon();                                       // where there is a notification area
  const LoadedSettings loaded = loadSettingsChecked(ini);  // every key with its default; never fails
  settings_ = loaded.settings;

  // The serial component's own settings, before anything may open the port.
  host_->serial().setSettings(settings_.ComPort1.port);

  const FormSettings& form = settings_.Form;
  // A place off every screen (a monitor that is gone) moves onto the nearest one.
  const ScreenRect place =
      placeOnScreens({form.Left, form.Top, form.Width, form.Height}, availableScreenRects());
  move(place.left, place.top);
  resize(place.width, place.height);
  tray_->setMinimizeToTray(form.MinToTrey);
  if (form.InitMax) setWindowState(windowState() | Qt::WindowMaximized);

  applySettings(settings_, *station_);  // options, alarm bands, controller parameters
  applyChartSettings(settings_, station_->graph());
  showChartStateInWidgets();
  showBandTexts();

  setLogFont(QFont(QString::fromStdString(settings_.Font.Name), std::max(1, settings_.Font.Size)));

  if (settings_.ComPort1.OpenStart) station_->startListening();  // a failure is told in a balloon

  startPublishing();
  startServing();
  host_->startTimers();

  statusText_->setToolTip(dashboardNote_.isEmpty() ? dataDirectoryNote(dataDir_)
                                                   : dataDirectoryNote(dataDir_) + '\n' + dashboardNote_);
  tellSettingProblems(statusText_, loaded.problems, ini);
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(kToolTipMs);
}

// Readings and alarms to the MQTT broker the configuration (or --mqtt) names; the broker's
// outages and their ends are told in the status bar.
void MainWindow::startPublishing() {
  connect(host_.get(), &platform::RunHost::brokerLost, this,
          [this](const QString& text, const QString& /*reason*/) { statusText_->setText(text); });
  connect(host_.get(), &platform::RunHost::brokerBack, this,
          [this](const QString& text) { statusText_->setText(text); });
  connect(host_.get(), &platform::RunHost::readingsDropped, this,
          [this](const QString& text) { statusText_->setText(text); });
  host_->startPublishing(platform::loadMqttConfig(configFile(), mqttOption_));
}

// The dashboard the configuration (or --http) turns on: where it is served goes into the status
// bar's hint and «О программе»; an address that cannot be had is told in the status bar.
void MainWindow::startServing() {
  const platform::ServingOutcome outcome =
      host_->startServing(platform::loadHttpConfig(configFile(), httpOption_));
  dashboardNote_ = outcome.text;
  if (!outcome.listening && !outcome.text.isEmpty()) statusText_->setText(outcome.text);
}

// The chart's controls show what the chart's part of the start-up left in the ChartPresenter; the
// handlers already ran there, so the widgets' own signals stay quiet while they follow.
void MainWindow::showChartStateInWidgets() {
  const ChartPresenter& g = station_->graph();
  const QSignalBlocker b1(chBoxGrafNagrev_), b2(edOfsetNagreCurve_), b3(edHeightNagreCurve_),
      b4(scrollBarGainY_), b5(scrollBarPosY_), b6(scrollBarXScale_);
  chBoxGrafNagrev_->setChecked(g.ChBoxGrafNagrev);
  edOfsetNagreCurve_->setText(QString::fromStdString(g.EdOfsetNagreCurve));
  edHeightNagreCurve_->setText(QString::fromStdString(g.EdHeightNagreCurve));
  scrollBarGainY_->setValue(g.gainYPosition());
  scrollBarPosY_->setValue(g.posYPosition());
  scrollBarXScale_->setValue(g.xScalePosition());
}

// Each text set runs the band edits' change rule, so the bounds end as the texts say.
void MainWindow::showBandTexts() {
  const BandTexts texts = bandEditTexts(station_->bands(), station_->numberFormat());
  for (std::size_t e = 0; e < kBandEditCount; ++e) bandEdits_[e]->setText(QString::fromStdString(texts[e]));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closed_ || FormCloseQuery()) {
    if (!closed_) {
      // The operator was asked about the log; what the periodic save could not write is no
      // part of that answer.
      rescue(station_->pendingLogText());
      // Saved, or let go by the operator's answer: nothing is owed to the next start.
      if (station_->pendingLogText().empty()) host_->discardJournal();
      FormClose(Closing::Asked);
    }
    closed_ = true;
    floating_->hide();
    event->accept();
    emit closed();
  } else {
    event->ignore();
  }
}

bool MainWindow::closeWithoutQuestion() {
  if (closed_) return true;
  if (closingUnasked_) {
    // Another stop signal while a closing message is up: whoever sends it is not waiting to
    // read it.
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    return true;
  }
  closingUnasked_ = true;
  const platform::RunHost::Ending ending = host_->finishAndRescue();
  if (ending.outOfMemory) {
    exitStatus_ = 1;
    // No memory for a message box either: stderr only.
    qWarning().noquote() << kNotRescued;
  } else if (!ending.allWritten) {
    tellRescue(ending.rescueFile);
  }
  FormClose(Closing::Unattended);
  closed_ = true;
  floating_->hide();
  emit closed();
  return ending.allWritten;
}

// Readings the daily file could not take at the end go to a rescue file.
void MainWindow::rescue(const std::string& readings) {
  if (readings.empty()) return;
  tellRescue(host_->rescueUnwritten(readings));
}

// The rescue file is named on stderr and in a message that closes by itself (nobody may be
// there to answer it).
void MainWindow::tellRescue(const std::optional<std::filesystem::path>& file) {
  exitStatus_ = 1;
  showClosingMessage(file ? QStringLiteral("Не удалось записать показания в журнал. Они сохранены в файле %1 "
                                           "и остаются в журнале восстановления до следующего запуска.")
                                .arg(qPathText(*file))
                          : kNotRescued);
}

// On stderr, and in a box that closes by itself: the program is ending, and nobody may be
// there to answer.
void MainWindow::showClosingMessage(const QString& text) {
  qWarning().noquote() << text;
  auto* box = new QMessageBox(QMessageBox::Warning, kProgramTitle, text, QMessageBox::Ok, this);
  QTimer::singleShot(kRescueMessageMs, box, &QMessageBox::accept);
  box->exec();
  delete box;
}

bool MainWindow::FormCloseQuery() {
  return station_->askBeforeClosing([this] { saveLogAs(*dialogs_, *station_); });
}

void MainWindow::FormClose(Closing how) {
  host_->stopTimers();
  ComPortSettings port = host_->serial().settings();
  if (!demoPort_.isEmpty() && port.port == demoPort_.toStdString()) port.port = configuredPort_;
  settings_.ComPort1.port = port;
  const WindowState window = currentWindowState();
  recordWindowState(window, settings_.Form);
  collectChartSettings(station_->graph(), settings_);
  collectClosingSettings(*station_, settings_);
  // A file that cannot be written is told; the program ends all the same.
  const Status saved = saveAtClose(configFile(), settings_, window.isNormal());
  if (saved) return;
  if (how == Closing::Asked) dialogs_->showMessage(saved.error());
  else showClosingMessage(QString::fromStdString(saved.error()));
}

WindowState MainWindow::currentWindowState() const {
  WindowState w;
  w.top = y();
  w.left = x();
  w.width = width();
  w.height = height();
  w.maximized = isMaximized();
  w.minimized = isMinimized();
  return w;
}

}  // namespace inc::gui
