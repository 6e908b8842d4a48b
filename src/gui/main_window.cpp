#include "gui/main_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>

#include "gui/qt_text.h"

namespace inc::gui {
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
  memo_ = new LogView(this);
  log_ = std::make_unique<MemoReadingLog>(memo_);
  if (sound_ == nullptr) {
    ownSound_ = std::make_unique<platform::AlarmSoundPlayer>(
        QStringList{qPathText(dataDir_.path), QCoreApplication::applicationDirPath()});
    sound_ = ownSound_.get();
  }
  platform::RunHost::Face face;
  face.log = log_.get();
  face.display = this;
  face.dialogs = dialogs_;
  face.clipboard = dialogs_;
  face.sound = sound_;
  host_ = std::make_unique<platform::RunHost>(
      face, setup.format, dataDir_, platform::RunHost::Overrides{std::nullopt, setup.mqtt, setup.http}, this);
  station_ = &host_->station();

  buildLayout();
  buildMainMenu();

  ChartPresenter& graph = station_->graph();
  floating_ = new FloatingWindow(this);
  graph.setFloatingWindow(floating_);
  colorDialog_ = std::make_unique<QtColorDialog>(this);
  graph.setColorDialog(colorDialog_.get());
  colorStore_ = std::make_unique<IniColorStore>(configFile(), *dialogs_);
  graph.setSettingsStore(colorStore_.get());

  // A port that vanishes (adapter pulled out) darkens the lamp; the host tries it again.
  connect(host_.get(), &platform::RunHost::connectionChanged, comLed1_, &ConnectionLamp::setLit);
  connectAlarms();

  // TrayIcon1Startup runs while the window is built, before the start-up sequence.
  tray_ = new TrayIcon(this, setup.trayAvailable.value_or(TrayIcon::systemTrayAvailable()));
  startHidden_ = !tray_->TrayIcon1Startup(host_->startConfig().settings.settings.Form.StartInTrey);

  FormCreate();
}

MainWindow::~MainWindow() {
  host_->serial().setBytesHandler(nullptr);
  host_->serial().close();
  // The tray lets go of the window while it is still whole.
  delete tray_;
  tray_ = nullptr;
  // The chart widget draws the Station's chart model: it goes before the Station does.
  delete chart_;
  chart_ = nullptr;
}

void MainWindow::useDemoPort(const QString& portPath) {
  platform::SerialPort& serial = host_->serial();
  station_->stopListening();  // a port opened at start-up makes way
  if (demoPort_.isEmpty()) configuredPort_ = serial.settings().port;
  demoPort_ = portPath;
  ComPortSettings s = serial.settings();
  s.port = portPath.toStdString();
  serial.setSettings(s);
  station_->startListening();
}

void MainWindow::SpBtnOpenComClick() {
  if (station_->listening()) station_->stopListening();
  else station_->startListening();
}

// ---- Display ----

void MainWindow::showT1(std::string_view caption) { panel1_->setText(qs(caption)); }
void MainWindow::showT2(std::string_view caption) { panel2_->setText(qs(caption)); }
void MainWindow::showT3Hm(std::string_view caption) {
  lbT3HM_->setText(displayText(caption));
  // The last panel a reading sets: the tray's hint shows the three as they now stand.
  if (tray_ != nullptr)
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
  if (tray_ == nullptr || !tray_->showBalloon(title, text, seconds))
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

// ---- events of the window's own surface and of a few controls ----

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (alarmEvent(watched, event)) return true;
  if (watched == memo_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    station_->graph().tellLogLine(static_cast<std::size_t>(memo_->caret().line));
  } else if ((watched == edOfsetNagreCurve_ || watched == edHeightNagreCurve_) &&
             event->type() == QEvent::KeyPress) {
    // Either decimal mark typed becomes the program's own.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    if (t.size() == 1 && t[0].unicode() < 128) {
      const char typed = static_cast<char>(t[0].unicode());
      const char kept = station_->graph().outputCurveEditKey(typed);
      if (kept != typed) {
        static_cast<QLineEdit*>(watched)->insert(QString(QLatin1Char(kept)));
        return true;
      }
    }
  } else if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
             watched->property("ownSurface").toBool()) {
    station_->graph().pointerLeft();
  } else if (watched == navigationRow_ && event->type() == QEvent::Resize) {
    fitTimeLabels();
  }
  return QMainWindow::eventFilter(watched, event);
}

BandTexts MainWindow::bandTexts() const {
  BandTexts t;
  for (std::size_t e = 0; e < kBandEditCount; ++e) t[e] = bandEdits_[e]->text().toStdString();
  return t;
}

void MainWindow::setLogFont(const QFont& font) {
  memo_->setFont(withTypeface(memo_->font(), font.family(), font.pointSize()));
}

}  // namespace inc::gui
