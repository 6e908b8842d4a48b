// The start-up sequence (FormCreate) and the closing sequence (FormCloseQuery, FormClose).
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "core/config/window_settings.h"
#include "core/station/station_settings.h"
#include "gui/log_menus.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "platform/http_dashboard.h"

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

// How long after the window is shown the window manager may take to frame it.
constexpr int kFramingMs = 3000;

ScreenRect screenRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// Values of the configuration file that could not be taken as they stood: on stderr, in the
// status bar, and (the status bar's text gives way to the next news within seconds) as a
// marker beside it that stays until the operator has opened the whole list.
void MainWindow::tellSettingProblems(const std::vector<SettingProblem>& problems,
                                     const std::filesystem::path& ini) {
  if (problems.empty()) return;
  QStringList texts;
  for (const SettingProblem& p : problems) {
    texts << QString::fromStdString(describeSettingProblem(p, ini));
    qWarning().noquote() << texts.back();
  }
  statusText_->setText(texts.join(QStringLiteral("; ")));
  statusText_->setToolTip(statusText_->toolTip() + QStringLiteral("\n") + texts.join(QStringLiteral("\n")));

  settingsProblems_ = named(new QToolButton(this), "SettingsProblems");
  settingsProblems_->setText(QStringLiteral("⚠ Настройки"));
  settingsProblems_->setAutoRaise(true);
  settingsProblems_->setToolTip(
      QStringLiteral("Не все значения файла настроек удалось принять. Нажмите, чтобы прочитать, какие."));
  statusBar()->addPermanentWidget(settingsProblems_);
  const std::string list = "Значения файла настроек, которые не удалось принять:\n\n" +
                           texts.join(QStringLiteral("\n\n")).toStdString();
  connect(settingsProblems_, &QToolButton::clicked, this, [this, list] {
    settingsProblems_->hide();  // read: it has done its work
    dialogs_->showMessage(list);
    settingsProblems_->deleteLater();
    settingsProblems_ = nullptr;
  });
}

// The place and size the configuration file asks for, on the screen the window opens on. What
// does not fit that screen (a size saved at another scale, on a bigger monitor) shrinks to it,
// the smallest size too; the window manager's frame, known once the window is shown, is fitted
// then (fitFrameOnScreen).
void MainWindow::placeFromSettings(const FormSettings& form) {
  const std::vector<ScreenRect> screens = availableScreenRects();
  const ScreenRect place = placeOnScreens({form.Left, form.Top, form.Width, form.Height}, screens);
  const QScreen* screen = QGuiApplication::screenAt(QPoint(place.left, place.top));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QSize room = screen->availableGeometry().size();
    setMinimumSize(std::min(FormSettings::kMinWidth, room.width()),
                   std::min(FormSettings::kMinHeight, room.height()));
  }
  move(place.left, place.top);
  resize(place.width, place.height);
  fitFramePending_ = true;
  QTimer::singleShot(kFramingMs, this, [this] { fitFramePending_ = false; });
}

// Once the window manager has put its frame around the window: the frame too must fit the
// screen, or the status bar and «Старт» may hang below its edge.
void MainWindow::fitFrameOnScreen() {
  if (!fitFramePending_ || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    return;
  const QRect frame = frameGeometry();
  const QRect inner = geometry();
  if (frame.size() == inner.size() || screen() == nullptr) return;  // not framed yet
  fitFramePending_ = false;
  // At a scale above 1 a frame of a pixel or two rounds to nothing in the window's own units:
  // one more unit on each side keeps its last pixels on the screen.
  const int rounding = devicePixelRatioF() > 1.0 ? 1 : 0;
  const FrameExtra extra{frame.width() - inner.width() + rounding,
                         frame.height() - inner.height() + rounding};
  const QSize roomSize = screen()->availableGeometry().size();
  setMinimumSize(std::min(minimumWidth(), roomSize.width() - extra.width - rounding),
                 std::min(minimumHeight(), roomSize.height() - extra.height - rounding));
  const QRect room = screen()->availableGeometry().adjusted(rounding, rounding, 0, 0);
  const ScreenRect placed =
      placeOnScreens({frame.x(), frame.y(), inner.width(), inner.height()}, {screenRect(room)}, extra);
  if (placed.width != inner.width() || placed.height != inner.height()) resize(placed.width, placed.height);
  if (placed.left != frame.x() || placed.top != frame.y()) move(placed.left, placed.top);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  fitFrameOnScreen();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  fitFrameOnScreen();
}

// The run host's start-up sequence with the window's moments in it (settingsRead ... running);
// the tray's icon first, where there is a notification area, to carry the start's balloons.
void MainWindow::FormCreate() {
  tray_->showIcon();
  connectBrokerNews();
  host_->start(*this);
}

// The window takes the place and size the file asks for; a place off every screen (a monitor
// that is gone) moves onto the nearest one. settings_ is what closing writes back.
void MainWindow::settingsRead(const LoadedSettings& loaded) {
  settings_ = loaded.settings;
  const FormSettings& form = settings_.Form;
  placeFromSettings(form);
  tray_->setMinimizeToTray(form.MinToTrey);
  if (form.InitMax) setWindowState(windowState() | Qt::WindowMaximized);
}

// The widgets show what the station took; the port opens here when the operator wants it open at
// start, so that its failure's balloon comes first and the status bar's last words are left for
// the news after it.
void MainWindow::settingsTaken(const Settings& settings) {
  applyChartSettings(settings, station_->graph());
  showChartStateInWidgets();
  showBandTexts();
  setLogFont(QFont(QString::fromStdString(settings.Font.Name), std::max(1, settings.Font.Size)));
  if (settings.ComPort1.OpenStart) station_->startListening();  // a failure is told in a balloon
}

// The broker's outages and their ends are told in the status bar.
void MainWindow::connectBrokerNews() {
  connect(host_.get(), &platform::RunHost::brokerLost, this,
          [this](const QString& text, const QString& /*reason*/) { statusText_->setText(text); });
  connect(host_.get(), &platform::RunHost::brokerBack, this,
          [this](const QString& text) { statusText_->setText(text); });
  connect(host_.get(), &platform::RunHost::readingsDropped, this,
          [this](const QString& text) { statusText_->setText(text); });
}

// Where the dashboard is served goes into the status bar's hint and «О программе»; an address
// that cannot be had is told in the status bar.
void MainWindow::servingStarted(const platform::ServingOutcome& outcome) {
  dashboardNote_ = outcome.text;
  if (!outcome.listening && !outcome.text.isEmpty()) statusText_->setText(outcome.text);
}

// The file's problems last of all: the status bar keeps them, and their marker stays.
void MainWindow::running(const LoadedSettings& loaded) {
  statusText_->setToolTip(dashboardNote_.isEmpty() ? dataDirectoryNote(dataDir_)
                                                   : dataDirectoryNote(dataDir_) + '\n' + dashboardNote_);
  tellSettingProblems(loaded.problems, configFile());
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(kToolTipMs);
}

// The chart's controls show what the chart's part of the start-up left in the ChartPresenter; the
// handlers already ran there, so the widgets' own signals stay quiet while they follow.
void MainWindow::showChartStateInWidgets() {
  const ChartPresenter& g = station_->graph();
  const QSignalBlocker b1(chBoxGrafNagrev_), b2(edOfsetNagreCurve_), b3(edHeightNagreCurve_),
      b4(scrollBarGainY_), b5(scrollBarPosY_), b6(scrollBarXScale_);
  chBoxGrafNagrev_->setChecked(g.outputCurveShown());
  edOfsetNagreCurve_->setText(QString::fromStdString(g.outputCurveOffsetText()));
  edHeightNagreCurve_->setText(QString::fromStdString(g.outputCurveHeightText()));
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
