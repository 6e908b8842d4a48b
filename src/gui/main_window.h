#pragma once
// TForm1, the main window: a thin skin over Station, one face of the run host that keeps the
// Station running. Its slots forward to Station and its ChartPresenter; the core calls back through
// the Display port implemented here.
//
// The window's code is split by concern:
//   main_window.cpp            construction, the Display port, the port's lamp
//   main_window_layout.cpp     the widgets and their places
//   main_window_menu.cpp       the main menu and the windows it opens
//   main_window_lifecycle.cpp  the start-up sequence and the closing sequence
//   main_window_alarms.cpp     the band edits' keys and checks, the alarm timers, panels, resets
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "core/config/color_store.h"
#include "core/config/data_dir.h"
#include "core/config/settings.h"
#include "core/config/window_settings.h"
#include "core/station/station.h"
#include "gui/chart_menus.h"
#include "gui/chart_widget.h"
#include "gui/floating_window.h"
#include "gui/memo_log.h"
#include "gui/program_title.h"
#include "gui/qt_dialogs.h"
#include "gui/tray_icon.h"
#include "gui/widgets.h"
#include "platform/alarm_sound.h"
#include "platform/run_host.h"
#include "platform/serial_port.h"

namespace inc::gui {

struct MainWindowSetup {
  NumberFormat format{','};
  DataDirectory dataDir;         // holds incubator.ini and the daily log directory "log"
  QtDialogs* dialogs = nullptr;  // message boxes and file and font choices; none: Qt's own
  SoundPlayer* sound =
      nullptr;  // the alarm sound and the settings dialog's test play; none: the program's own
  Autostart* autostart = nullptr;             // none: the system's (platform::systemAutostart)
  std::optional<bool> trayAvailable;          // whether there is a notification area; none: as Qt finds
  std::vector<std::string> autostartOptions;  // what the autostart entry repeats of this run's command line
  std::optional<std::string> mqtt;            // --mqtt HOST[:PORT], over the "Mqtt" section
  std::optional<std::string> http;            // --http [ADDR:]PORT, over the "Http" section
};

class MainWindow final : public QMainWindow, private Display, private platform::RunHost::Starting {
  Q_OBJECT
 public:
  static constexpr int kToolTipMs = 20000;        // hints stay up this long
  static constexpr int kRescueMessageMs = 15000;  // the rescue message closes by itself

  // Builds the window and runs the start-up sequence; show() is the caller's.
  explicit MainWindow(const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~MainWindow() override;

  Station& station() { return *station_; }
  // The reading log: the lines of the log view.
  const ReadingLog& readingLog() const { return *log_; }
  platform::SerialPort& serialPort() { return host_->serial(); }
  platform::RunHost& runHost() { return *host_; }
  const DataDirectory& dataDirectory() const { return dataDir_; }
  std::filesystem::path configFile() const { return configFilePath(dataDir_.path); }
  QtDialogs& dialogs() { return *dialogs_; }
  // The program's own alarm sound (not there when the setup brought a player of its own).
  platform::AlarmSoundPlayer& soundPlayer() { return *ownSound_; }
  TrayIcon& trayIcon() { return *tray_; }
  // The tray start-up decision: the window stays hidden, only the icon shows.
  bool startsHidden() const { return startHidden_; }

  // --demo: the simulated controller's port, opened through Start like any port. Closing
  // stores the port that was configured, not the simulator's.
  void useDemoPort(const QString& portPath);

  // Handlers of the window's controls and menu items.
  void SpBtnOpenComClick();
  void N21Click();
  void NCopyT1Click();
  void NCopyT2Click();
  void NCopyT3Click();
  void NCopyHMClick();
  void NClearClick();
  void N23Click();
  void NComPortClick();
  void N3Click();
  void NFontClick();
  void NAboutClick();
  void NMegaEepClick();
  // N13Click ... N19Click: the analysis window with the analysis of `code`.
  void openAnalysis(char code);

  // Closing without the close question (SIGTERM, SIGINT, SIGHUP: logout, shutdown, a service
  // stop): every reading of this run to the daily file, the port closed, the configuration
  // written, then closed() as after a confirmed close. False when readings could not be
  // written; they are then in station().unwrittenReadings().
  bool closeWithoutQuestion();
  // The program's exit status after closing: 1 when readings had to go to a rescue file.
  int exitStatus() const { return exitStatus_; }

 signals:
  // The closing sequence went through: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Display
  void showT1(std::string_view caption) override;
  void showT2(std::string_view caption) override;
  void showT3Hm(std::string_view caption) override;
  void setStatusText(std::string_view text) override;
  void setOpenComCaption(std::string_view caption) override;
  void setAllGrafScrollBar(int maximum, int position) override;
  void showBalloon(std::string_view title, std::string_view text, int seconds) override;
  void setLabelBeginPoint(std::string_view caption, std::string_view hint) override;
  void setLabelEndPoint(std::string_view caption, std::string_view hint) override;
  void setCurrentStr(std::string_view text) override;
  void setAllGrafHint(std::string_view text) override;
  void setAllGrafLargeChange(int step) override;
  void setOutputCurveEditsEnabled(bool enabled) override;
  void setLegendColor(ColorTarget target, Rgb color) override;
  ScreenPoint mainWindowFramePos() const override;

  // main_window_alarms.cpp: Display for the alarms, and the events of the band
  // edits, the value panels and LbT3HM (true when the event was taken).
  void setBandEditText(BandEdit edit, std::string_view text) override;
  void setPanelColor(ValuePanel panel, PanelColor color) override;
  void flashTaskbarButton() override;
  void connectAlarms();
  bool alarmEvent(QObject* watched, QEvent* event);
  bool bandEditKeyPress(BandEdit edit, QKeyEvent* key);
  void EditT1HChange();
  void EditT1HExit(BandEdit edit);
  void EditT3HExit(BandEdit edit);
  void Panel1DblClick(ValuePanel panel);
  void LbT3HMClick();

  // main_window_layout.cpp
  void buildLayout();
  QWidget* buildChartArea(QWidget* parent);
  QWidget* buildNavigationRow(QWidget* parent);
  QWidget* buildOutputCurveRow(QWidget* parent);
  QWidget* buildLowerArea(QWidget* parent);
  QWidget* buildBandGroup(QWidget* parent, const QString& title, BandEdit upper, BandEdit lower);
  QWidget* buildValuePanels(QWidget* parent);
  QWidget* buildLegend(QWidget* parent);
  void connectChart();
  void connectScrollBars();
  void connectOutputCurveControls();
  void connectBandEdits();
  void trackOwnSurface(QWidget* w);
  void fitTimeLabels();

  // main_window_menu.cpp
  void buildMainMenu();

  // main_window_lifecycle.cpp
  void FormCreate();
  void placeFromSettings(const FormSettings& form);
  void fitFrameOnScreen();
  void tellSettingProblems(const std::vector<SettingProblem>& problems, const std::filesystem::path& ini);
  void connectBrokerNews();
  // The window's moments of the run host's start-up (platform::RunHost::Starting).
  void settingsRead(const LoadedSettings& loaded) override;
  void settingsTaken(const Settings& settings) override;
  void servingStarted(const platform::ServingOutcome& outcome) override;
  void running(const LoadedSettings& loaded) override;
  void showChartStateInWidgets();
  void showBandTexts();
  bool FormCloseQuery();
  // Whether the closing was the operator's (asked, and there to read a message) or a stop
  // signal's (nobody there: messages close by themselves).
  enum class Closing { Asked, Unattended };
  void FormClose(Closing how);
  void showClosingMessage(const QString& text);
  WindowState currentWindowState() const;
  void rescue(const std::string& readings);
  void tellRescue(const std::optional<std::filesystem::path>& file);

  BandTexts bandTexts() const;
  void setLogFont(const QFont& font);

  std::unique_ptr<QtDialogs> ownDialogs_;
  QtDialogs* dialogs_;
  DataDirectory dataDir_;
  QString dashboardNote_;  // where the dashboard is served, or why not
  Settings settings_;      // as read at start-up; closing writes its keys back from it
  std::unique_ptr<platform::AlarmSoundPlayer> ownSound_;
  SoundPlayer* sound_;    // the setup's player, or ownSound_
  Autostart* autostart_;  // none: the system's, opened for each use
  std::vector<std::string> autostartOptions_;
  TrayIcon* tray_ = nullptr;
  bool startHidden_ = false;
  LogView* memo_ = nullptr;
  std::unique_ptr<MemoReadingLog> log_;
  std::unique_ptr<platform::RunHost> host_;
  Station* station_ = nullptr;  // the host's
  std::unique_ptr<IniColorStore> colorStore_;
  std::unique_ptr<QtColorDialog> colorDialog_;
  FloatingWindow* floating_ = nullptr;
  ChartMenus* chartMenus_ = nullptr;
  std::string configuredPort_;  // the port name closing stores while the demo's port is in use
  QString demoPort_;
  bool closed_ = false;
  bool closingUnasked_ = false;   // closeWithoutQuestion is under way
  bool fitFramePending_ = false;  // the window manager's frame is still to be fitted on the screen
  int exitStatus_ = 0;

  // The controls, named in objectName as the program names them.
  ChartWidget* chart_ = nullptr;
  QScrollBar* scrollBarGainY_ = nullptr;
  QScrollBar* scrollBarPosY_ = nullptr;
  QScrollBar* scrollBarAllGraf_ = nullptr;
  QScrollBar* scrollBarXScale_ = nullptr;
  ElidedLabel* labelBeginPoint_ = nullptr;
  ElidedLabel* labelEndPoint_ = nullptr;
  QToolButton* spBtnDetails_ = nullptr;
  ElidedLabel* lbCurrentStr_ = nullptr;
  QCheckBox* chBoxGrafNagrev_ = nullptr;
  QLineEdit* edOfsetNagreCurve_ = nullptr;
  QLineEdit* edHeightNagreCurve_ = nullptr;
  std::array<QLineEdit*, kBandEditCount> bandEdits_{};
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  QFrame* panel3_ = nullptr;
  QLabel* lbT3HM_ = nullptr;
  QPushButton* spBtnOpenCom_ = nullptr;
  ConnectionLamp* comLed1_ = nullptr;
  QFrame* panel4_ = nullptr;
  std::map<ColorTarget, ClickableLabel*> legendLabels_;
  ClickableLabel* label1_ = nullptr;  // "  V  "
  QLabel* statusText_ = nullptr;
  QToolButton* settingsProblems_ = nullptr;  // "⚠ Настройки" until the operator has read them
  NoticeBar* notice_ = nullptr;
  QWidget* navigationRow_ = nullptr;
};

}  // namespace inc::gui
