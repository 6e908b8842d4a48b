#pragma once
// The program's state and what happens on every event of the main window. The Qt window, the
// headless commands and the tests drive it through the same methods; it reaches the outside
// only through the ports. The window's handlers keep their names and call:
//   ComPort1RxChar                      receive(bytes)
//   SpBtnOpenComClick                   startListening() / stopListening()
//   ComPort1Lost, TimerReconnectTimer   portLost(), reconnectTick()
//   TimerSignalOFFDataTimer             noDataTick()
//   TimerSaveFileTimer                  savePending()
//   TimerAlarmTimer                     alarmTick()
//   TimerAlarmSoundTimer                alarmSoundTick()
//   EditT1HChange                       applyBandTexts(texts)
//   EditT1HExit, EditT3HExit            checkTemperatureBand(...), checkHumidityBand(...)
//   Panel1DblClick, LbT3HMClick         resetAlarm(panel)
//   N21Click                            resetAlarms()
//   NSave1Click, NLoad1Click            saveLogAs(file), openLog(file)
//   NCopyT1Click ... NCopyHMClick       copyColumn(get_T1 ... get_HM)
//   NClearClick, N23Click               clearLog(), showOutputLegend()
//   BuildCurves                         showChartEndingAt(line)
//   FormCloseQuery                      askBeforeClosing(saveAs)
//   RunAnalysis                         analyseOutput(code)
// A packet is decoded by core/link/telemetry (ParsingUartStr, RecParam) before the station
// takes it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/alarm/alarm_bands.h"
#include "core/config/settings.h"
#include "core/graph/chart_presenter.h"
#include "core/link/frame_receiver.h"
#include "core/link/telemetry.h"
#include "core/log/reading_line.h"
#include "core/log/reading_log.h"
#include "core/params/controller_params.h"
#include "core/ports.h"
#include "core/result.h"
#include "core/schedule.h"
#include "core/station/station_state.h"
#include "core/text/number_format.h"

namespace inc {

class Station final : private FrameSink {
 public:
  struct Ports {
    ReadingLog* log = nullptr;     // required
    const Clock* clock = nullptr;  // required
    Display* display = nullptr;
    Timers* timers = nullptr;
    StationObserver* observer = nullptr;
    Dialogs* dialogs = nullptr;
    Clipboard* clipboard = nullptr;
    SerialLink* serial = nullptr;
    SoundPlayer* sound = nullptr;
    ReadingJournal* journal = nullptr;
    // The value arrays the readings fill; none: the station allocates its own. Whoever keeps
    // the log may keep the arrays beside it (the tests arrange both).
    ValueArrays* values = nullptr;
  };

  Station(Ports ports, NumberFormat format);
  // The chart presenter and the sinks hold pointers into the station's own members: it stays
  // where it was made, never copied or moved.
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Received bytes: into the ring, every completed frame decoded; restarts the watchdog.
  void receive(std::span<const std::uint8_t> bytes);
  // Start: opens the serial connection; a port that cannot be opened is told in a balloon and
  // stays closed. Nothing happens while listening already.
  void startListening();
  // Stop: closes the serial connection, or ends the reopening of a lost port. Nothing happens
  // while not listening.
  void stopListening();
  // The port is open, or is being tried again after it was lost: the button says "Стоп".
  bool listening() const;
  // The no-data watchdog: 3 s without a byte.
  void noDataTick();
  // The open port failed (device unplugged, read error, hang-up) and the link closed it. The
  // operator still wants to listen: the balloon tells it once, the caption stays "Стоп" and
  // the same port name is tried again every schedule::kReconnectMs until it opens or the
  // operator presses "Стоп".
  void portLost();
  // The reconnect timer's tick: one more try to open the port.
  void reconnectTick();
  // Listening is wanted although the port is not open now: keep trying it (the headless
  // monitor, whose port may appear after it starts).
  void keepReopening();
  bool reopening() const { return reopening_; }
  // Periodic save of the pending lines to the daily log file. What could not be written stays
  // pending for the next save; the first failure of a streak is told in a balloon, the first
  // good save after it in the status bar.
  void savePending();
  // Closing without a question (a signal, the monitor's end): every reading of this run not yet
  // on disk goes to the daily file - the pending lines, and with saving off the lines nothing
  // has written yet. True when nothing is left unwritten.
  bool closingSave();
  // Readings of an earlier run that never reached the day's file (framed as the daily file frames
  // them, UTF-8): they go out with the next save, before this run's.
  void keepUnwrittenReadings(std::string_view readings) { PendingLogText.insert(0, readings); }
  // What closingSave could not write, framed as the daily file frames readings (UTF-8).
  std::string unwrittenReadings() const;
  // Save As into the file the operator chose in the save dialog, which proposes
  // saveDialogFileName(). Asks before replacing an existing file; true when it was written.
  bool saveLogAs(const std::filesystem::path& chosenFile);
  std::string saveDialogFileName() const;
  // Open of the file the operator chose: the log's lines replaced by the file's, the value
  // arrays rebuilt, the curves and the navigation refreshed. A file that cannot be read leaves
  // the log as it was. True when everything was rebuilt.
  bool openLog(const std::filesystem::path& chosenFile);
  // One column of the whole log to the clipboard, one value per line, as `extract` (get_T1,
  // get_T2, get_T3 or get_HM) reads it from each line. An empty log leaves the clipboard alone.
  void copyColumn(std::string (*extract)(std::string_view));
  // Saves what is pending, then empties the chart, the log's lines and the status text.
  void clearLog();
  // The legend of the eight OUT characters.
  void showOutputLegend();
  // Redraws the chart window that ends at `line` (-1 for an empty log).
  void showChartEndingAt(long line);
  // Any band edit's text changed: the bounds follow the six texts (see parseBandTexts).
  void applyBandTexts(const BandTexts& texts);

  // ---- alarm bands and alarm signalling (station_alarms.cpp) ----
  // The focus left a temperature or humidity band edit; `texts` are the six texts as they
  // stand. Every text the check puts into the edit is shown through the Display and runs
  // applyBandTexts; its messages go to the Dialogs.
  void checkTemperatureBand(BandEdit edit, BandTexts texts);
  void checkHumidityBand(BandEdit edit, BandTexts texts);
  // Every kAlarmTickMs: each signalled latch (set, and its option on) blinks its panel, shows
  // its balloon and flashes the taskbar button; every other panel is normal.
  void alarmTick();
  // Every TimeSound seconds: the alarm sound while any latch is signalled.
  void alarmSoundTick();
  // The operator's resets: a value panel's latch (the humidity's is Panel3's), or all three
  // ("Сброс тревоги"; the no-data latch stays).
  void resetAlarm(ValuePanel panel);
  void resetAlarms();
  // TimeSound: seconds between two alarm sounds; sets the sound timer's interval (0 or less:
  // the sound timer does not run).
  void setTimeSound(int seconds);
  int timeSound() const { return timeSound_; }
  PanelColor panelColor(ValuePanel panel) const { return panelColors_[static_cast<std::size_t>(panel)]; }
  static constexpr int kAlarmTickMs = schedule::kAlarmTickMs;
  // Closing requested: the periodic save, then - when the log holds unsaved changes - the
  // question "Сохранить статистику?". Yes runs `saveAs` and closes whatever came of it; Cancel
  // returns false and everything goes on. When closing goes ahead the serial connection is
  // closed.
  bool askBeforeClosing(const std::function<void()>& saveAs);
  // AnalysisCode := code, then the output event analysis it selects, over the log as it stands:
  // the header and the event lines, '\n' between lines and none after the last. Nothing when the
  // code selects no analysis (the analysis window then keeps its text).
  std::optional<std::string> analyseOutput(char code);

  // Where the daily log files go ("log" in the data directory); none: the periodic save writes
  // nothing and lets the pending text go.
  void setDailyLogDirectory(std::optional<std::filesystem::path> dir) { logDir_ = std::move(dir); }

  static constexpr std::size_t kMaxLines = ValueArrays::kSlots;
  static constexpr int kMismatchesBeforeBalloon = 3;

  // ---- what the station holds, for the window, the settings and the commands ----
  // The options of this run; FloatingWindowEnabled is the check mark of the chart's "Окно Т".
  Options options() const;
  void applyOptions(const Options& options);
  const AlarmBands& bands() const { return bands_; }
  // The bands from the configuration file (the edits' own changes go through applyBandTexts).
  void applyBands(const AlarmBands& bands) { bands_ = bands; }
  const AlarmLatches& latches() const { return latches_; }
  // What the event sinks read of the station besides its events.
  StationReadout readout() const { return {latches_, params_, format_}; }
  // The controller's parameter block: the last one received, or the one the configuration
  // file kept from an earlier run.
  const ControllerParams& params() const { return params_; }
  void restoreParams(const ControllerParams& params) { params_ = params; }
  // Readings decoded but not yet appended to the day's log file.
  const std::string& pendingLogText() const { return PendingLogText; }
  char analysisCode() const { return AnalysisCode; }
  const ValueArrays& values() const { return *values_; }
  const FrameReceiver& receiver() const { return receiver_; }
  const NumberFormat& numberFormat() const { return format_; }
  // The chart and everything around it (curve building, scroll bars, readout, colours, the
  // output choice): a part with handlers of its own, which the window drives directly.
  ChartPresenter& graph() { return *graph_; }
  const ChartPresenter& graph() const { return *graph_; }

 private:
  void frameAccepted(std::uint8_t kind, std::span<const std::uint8_t> payload) override;
  void crcMismatch() override;
  // One complete packet (ParsingUartStr): telemetry, parameters, other kinds ignored.
  void handlePacket(std::uint8_t kind, std::span<const std::uint8_t> payload);
  // A telemetry packet: the reading line, the value slots, the panels, the latches, the chart.
  void takeReading(const Telemetry& t);
  // A parameter packet (RecParam); none: its block check failed.
  void takeParameters(const std::optional<ParameterWords>& words);
  void latchAlarms(double t1Tenths, double t2Tenths, int hm);
  void showTemperaturePanels(const Reading& r);
  void showT3HmPanel(const Reading& r);
  Status prepareDailyLogFile(const std::filesystem::path& file);
  std::filesystem::path dailyLogFile() const;
  bool appendLogToDailyFile();
  // Appends readings (UTF-8, framed) to the day's file, with the journal told of the save.
  Status appendToDailyFile(const std::filesystem::path& file, std::string_view readings);
  std::string unwrittenLines() const;
  bool hasUnwrittenReadings() const;
  void rollOverFullLog();
  void saveFailed(const std::filesystem::path& file);
  void saveSucceeded(const std::filesystem::path& file);
  void clearLogLines();
  void portRefused(const std::string& reason);

  Options options_;
  AlarmBands bands_;
  AlarmLatches latches_;
  ControllerParams params_;
  std::string PendingLogText;
  char AnalysisCode = '\0';  // the output event analysis last chosen (none at start)

  Ports ports_;
  NoDisplay nullDisplay_;
  Timers nullTimers_;
  StationObserver nullObserver_;
  Dialogs nullDialogs_;
  Clipboard nullClipboard_;
  SerialLink nullSerial_;
  SoundPlayer nullSound_;
  ReadingJournal nullJournal_;
  NumberFormat format_;
  FrameReceiver receiver_;
  std::unique_ptr<ValueArrays> ownValues_;
  ValueArrays* values_ = nullptr;
  std::optional<std::filesystem::path> logDir_;
  // Lines before this index are no unwritten readings of this run: they came from an opened
  // file, or (saving off) were appended to the daily file already.
  std::size_t firstLiveLine_ = 0;
  int mismatchRun_ = 0;
  bool reopening_ = false;
  bool saveFailing_ = false;  // since the last good save, every save has failed
  // With saving off: when the last failed write at the line limit was tried (seconds).
  std::optional<long long> capacityWriteFailedAt_;
  std::string line_;     // reused for every reading line
  std::string caption_;  // reused for the panel captions
  std::unique_ptr<ChartPresenter> graph_;
  // Alarm signalling: the panels' colours as last set, and TimeSound.
  std::array<PanelColor, 3> panelColors_{};
  int timeSound_ = 3;
};

}  // namespace inc
