#include "gui/main_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>

#include "core/text/paths.h"

namespace inc::gui {
namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

MainWindow::MainWindow(const MainWindowSetup& setup, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(setup.dialogs),
      dataDir_(setup.dataDir),
      sound_(setup.sound),
      autostart_(setup.autostart),
      autostartOptions_(setup.autostartOptions) {
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  dialogs_->setParentWidget(this);
  setWindowTitle(kProgramTitle);
  setMinimumSize(FormSettings::kMinWidth, FormSettings::kMinHeight);

  // The log lives in the text view, so the view comes before the Station that keeps it.
  memo_ = new QPlainTextEdit(this);
  log_ = std::make_unique<MemoReadingLog>(memo_);
  if (sound_ == nullptr) {
    ownSound_ = std::make_unique<platform::AlarmSoundPlayer>(QStringList{
        QString::fromStdString(pathText(dataDir_.path)), QCoreApplication::applicationDirPath()});
    sound_ = ownSound_.get();
  }
  Station::Ports ports;
  ports.log = log_.get();
  ports.clock = &clock_;
  ports.display = this;
  ports.timers = this;
  ports.serial = &serial_;
  ports.dialogs = dialogs_;
  ports.clipboard = dialogs_;
  ports.sound = sound_;
  station_ = std::make_unique<Station>(ports, setup.format);

  buildLayout();
  buildMainMenu();

  GraphView& graph = station_->graph();
  floating_ = new FloatingWindow(this);
  graph.setFloatingWindow(floating_);
  colorDialog_ = std::make_unique<QtColorDialog>(this);
  graph.setColorDialog(colorDialog_.get());
  colorStore_ = std::make_unique<IniColorStore>(configFile(), *dialogs_);
  graph.setSettingsStore(colorStore_.get());

  serial_.setBytesHandler([this](std::span<const std::uint8_t> b) { station_->ComPort1RxChar(b); });
  connect(&serial_, &platform::SerialPort::connectionChanged, comLed1_, &ConnectionLamp::setLit);
  // A port that vanishes (adapter pulled out) is closed: "Старт" and the dark lamp say so, and
  // the no-data watchdog names the closed port when its warning is on.
  connect(&serial_, &platform::SerialPort::lost, this,
          [this](const QString&) { spBtnOpenCom_->setText(QStringLiteral("Старт")); });
  watchdog_.setObjectName(QStringLiteral("TimerSignalOFFData"));
  saveTimer_.setObjectName(QStringLiteral("TimerSaveFile"));
  alarmSoundTimer_.setObjectName(QStringLiteral("TimerAlarmSound"));
  watchdog_.setInterval(3000);
  connect(&watchdog_, &QTimer::timeout, this, [this] { station_->TimerSignalOFFDataTimer(); });
  connect(&saveTimer_, &QTimer::timeout, this, [this] { station_->TimerSaveFileTimer(); });
  connectAlarms();

  // TrayIcon1Startup runs while the window is built, before the start-up sequence.
  tray_ = new TrayIcon(this, setup.trayAvailable.value_or(TrayIcon::systemTrayAvailable()));
  startHidden_ = !tray_->TrayIcon1Startup(loadSettings(configFile()).Form.StartInTrey);

  FormCreate();
}

MainWindow::~MainWindow() {
  watchdog_.stop();
  saveTimer_.stop();
  alarmTimer_.stop();
  alarmSoundTimer_.stop();
  serial_.setBytesHandler(nullptr);
  serial_.close();
  // The tray lets go of the window while it is still whole.
  delete tray_;
  tray_ = nullptr;
  // The chart widget draws the Station's chart model: it goes before the Station does.
  delete chart_;
  chart_ = nullptr;
}

void MainWindow::useDemoPort(const QString& portPath) {
  if (serial_.isOpen()) SpBtnOpenComClick();  // a port opened at start-up makes way
  if (demoPort_.isEmpty()) configuredPort_ = serial_.settings().port;
  demoPort_ = portPath;
  ComPortSettings s = serial_.settings();
  s.port = portPath.toStdString();
  serial_.setSettings(s);
  SpBtnOpenComClick();
}

void MainWindow::SpBtnOpenComClick() { station_->SpBtnOpenComClick(); }

// ---- Display ----

void MainWindow::showT1(std::string_view caption) { panel1_->setText(qs(caption)); }
void MainWindow::showT2(std::string_view caption) { panel2_->setText(qs(caption)); }
void MainWindow::showT3Hm(std::string_view caption) {
  lbT3HM_->setText(displayText(caption));
  // The last panel a reading sets: the tray's hint shows the three as they now stand.
  tray_->updateHint(panel1_->text().toStdString(), panel2_->text().toStdString(), caption);
}
void MainWindow::setStatusText(std::string_view text) { statusText_->setText(qs(text)); }
void MainWindow::setOpenComCaption(std::string_view caption) { spBtnOpenCom_->setText(qs(caption)); }

void MainWindow::setAllGrafScrollBar(int maximum, int position) {
  scrollBarAllGraf_->setMaximum(maximum);
  scrollBarAllGraf_->setValue(position);  // its change handling follows the position
}

void MainWindow::showBalloon(std::string_view title, std::string_view text, int seconds) {
  // Without a tray the balloon is a notice inside the window for as long as it would stay.
  if (!tray_->showBalloon(title, text, seconds))
    notice_->showNotice(displayText(title), displayText(text), seconds);
}

void MainWindow::setLabelBeginPoint(std::string_view caption, std::string_view hint) {
  labelBeginPoint_->setFullText(qs(caption), qs(hint));
}

void MainWindow::setLabelEndPoint(std::string_view caption, std::string_view hint) {
  labelEndPoint_->setFullText(qs(caption), qs(hint));
}

void MainWindow::setCurrentStr(std::string_view text) { lbCurrentStr_->setFullText(qs(text)); }
void MainWindow::setAllGrafHint(std::string_view text) { scrollBarAllGraf_->setToolTip(displayText(text)); }
void MainWindow::setAllGrafLargeChange(int step) { scrollBarAllGraf_->setPageStep(std::max(1, step)); }

void MainWindow::setOutputCurveEditsEnabled(bool enabled) {
  edOfsetNagreCurve_->setEnabled(enabled);
  edHeightNagreCurve_->setEnabled(enabled);
}

void MainWindow::setLegendColor(ColorTarget target, Rgb color) {
  // The Station sets its first colours while the window is still being built.
  if (panel4_ == nullptr) return;
  const QColor c = toQColor(color);
  QWidget* w = panel4_;
  if (target != ColorTarget::Fon) {
    const auto label = legendLabels_.find(target);
    if (label == legendLabels_.end()) return;
    w = label->second;
  }
  QPalette pal = w->palette();
  pal.setColor(target == ColorTarget::Fon ? QPalette::Window : QPalette::WindowText, c);
  w->setPalette(pal);
}

Display::ScreenPoint MainWindow::mainWindowFramePos() const {
  const QPoint p = frameGeometry().topLeft();
  return {p.x(), p.y()};
}

// ---- Timers ----

namespace {
// A timer's interval as the program sets it: 0 stops the timer, a new interval restarts it from
// now, the interval it already runs with keeps its pace.
void setTimerInterval(QTimer& timer, int ms) {
  if (ms <= 0) {
    timer.stop();
  } else if (!timer.isActive() || timer.interval() != ms) {
    timer.start(ms);
  }
}
}  // namespace

void MainWindow::setSaveFileInterval(int ms) { setTimerInterval(saveTimer_, ms); }
void MainWindow::setAlarmSoundInterval(int ms) { setTimerInterval(alarmSoundTimer_, ms); }

// ---- events of the window's own surface and of a few controls ----

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (alarmEvent(watched, event)) return true;
  if (watched == memo_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    station_->graph().Memo1Click(static_cast<std::size_t>(memo_->textCursor().blockNumber()));
  } else if ((watched == edOfsetNagreCurve_ || watched == edHeightNagreCurve_) &&
             event->type() == QEvent::KeyPress) {
    // Either decimal mark typed becomes the program's own.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    if (t.size() == 1 && t[0].unicode() < 128) {
      const char typed = static_cast<char>(t[0].unicode());
      const char kept = station_->graph().EdOfsetNagreCurveKeyPress(typed);
      if (kept != typed) {
        static_cast<QLineEdit*>(watched)->insert(QString(QLatin1Char(kept)));
        return true;
      }
    }
  } else if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
             watched->property("ownSurface").toBool()) {
    station_->graph().FormMouseMove();
  }
  return QMainWindow::eventFilter(watched, event);
}

BandTexts MainWindow::bandTexts() const {
  BandTexts t;
  for (std::size_t e = 0; e < kBandEditCount; ++e) t[e] = bandEdits_[e]->text().toStdString();
  return t;
}

void MainWindow::setLogFont(const QFont& font) {
  // Only the typeface and the size are taken; effects and style chosen in a dialog are not.
  QFont f = memo_->font();
  f.setFamily(font.family());
  if (font.pointSize() > 0) f.setPointSize(font.pointSize());
  memo_->setFont(f);
}

}  // namespace inc::gui
