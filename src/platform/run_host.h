#pragma once
// A running Station with everything that keeps it running: its timers (watchdog, alarm tick,
// alarm sound, periodic save, reconnect), the serial port with its reopening after a failure,
// and the data directory with the daily log files. The window and the headless monitor are two
// faces of it: they bring what shows the program (display, log, dialogs) and drive the rest
// through it.
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/config/data_dir.h"
#include "core/http/http_config.h"
#include "core/mqtt/mqtt_config.h"
#include "core/station/station.h"
#include "platform/journal_file.h"
#include "platform/serial_port.h"

namespace inc {
class MqttPublisher;
}

namespace inc::platform {

class MqttClient;
class Dashboard;
struct ServingOutcome;
struct HttpServerOptions;

class RunHost final : public QObject, private Timers {
  Q_OBJECT
 public:
  // What a face brings. The log and the display are required; the rest may be left out.
  struct Face {
    ReadingLog* log = nullptr;
    Display* display = nullptr;
    StationObserver* observer = nullptr;
    Dialogs* dialogs = nullptr;
    Clipboard* clipboard = nullptr;
    SoundPlayer* sound = nullptr;
  };

  // Builds the Station and its timers; the alarm tick and the alarm sound run from here on,
  // the daily log files go to the data directory's "log".
  RunHost(const Face& face, NumberFormat format, DataDirectory dataDir, QObject* parent = nullptr);
  ~RunHost() override;

  Station& station() { return *station_; }
  const Station& station() const { return *station_; }
  SerialPort& serial() { return serial_; }
  // The timers as the core drives them (for the settings dialog, which sets the save pace).
  Timers& timers() { return *this; }
  const DataDirectory& dataDirectory() const { return dataDir_; }
  std::filesystem::path configFile() const { return configFilePath(dataDir_.path); }

  // The end of the start-up: the watchdog runs, the periodic save at the options' pace; what the
  // journal brought back from a run that died is told.
  void startTimers();
  // What the start found in the journal of a run that died.
  const JournalFile::Recovery& recovery() const { return recovery_; }
  JournalFile* journal() { return journal_.get(); }
  // The run ends with every reading where the operator wanted it: the journal owes nothing.
  void discardJournal();
  // Closing: the watchdog, the periodic save and the reopening stop (the alarms tick on while
  // anything of the window is left).
  void stopTimers();
  // The end of a run without a question: the timers stop, every reading of this run goes to the
  // daily file, the port is closed. True when nothing is left unwritten (else see
  // station().unwrittenReadings()).
  bool finish();
  // What finish() could not write, into a rescue file (see core/log/rescue_file.h): the file,
  // or nullopt when no place took it. Nothing to rescue: nullopt as well.
  std::optional<std::filesystem::path> rescueUnwritten(const std::string& readings);

  // How a run ended that nobody was asked about (a stop signal).
  struct Ending {
    bool allWritten = true;  // the daily file took every reading
    // Where the readings the daily file could not take went; nullopt when no place took them.
    std::optional<std::filesystem::path> rescueFile;
    bool outOfMemory = false;  // the readings could not even be gathered for the rescue file
  };
  // finish(), and what it could not write into a rescue file; for the face to tell. The journal
  // keeps such readings for the next start either way.
  Ending finishAndRescue();

  // Publishing to an MQTT broker, when the configuration names one: from now on every reading,
  // latch change and accepted parameter block also goes to the broker, through a network thread
  // of its own. finish() and the end of the host close the connection cleanly.
  void startPublishing(const MqttConfig& config);
  MqttClient* publisher() { return client_.get(); }

  // The read-only dashboard over HTTP, when the configuration turns it on: from now on every
  // reading, latch change, parameter block and port change also goes to it. What came of it is
  // for the face to tell (the address in use, or why there is none); the program goes on either
  // way. `tuning` is for tests that shorten the server's timeouts.
  ServingOutcome startServing(const HttpConfig& config);
  ServingOutcome startServing(const HttpConfig& config, const HttpServerOptions& tuning);
  Dashboard* dashboard() { return dashboard_.get(); }

 signals:
  // The port opened or closed (the lamp follows it).
  void connectionChanged(bool open);
  // The open port failed, with the reason in words for the operator; it is being reopened.
  void portLost(const QString& reason);
  // The broker cannot be reached (once per outage: the operator's text and the reason), the
  // connection is back, the outbox was full and lost its oldest readings (the operator's text).
  void brokerLost(const QString& text, const QString& reason);
  void brokerBack(const QString& text);
  void readingsDropped(const QString& text);

 private:
  // Timers
  void stopWatchdog() override { watchdog_.stop(); }
  void startWatchdog() override { watchdog_.start(); }
  void setSaveFileInterval(int ms) override;
  void setAlarmSoundInterval(int ms) override;
  void startReconnect(int ms) override;
  void stopReconnect() override { reconnect_.stop(); }

  // Every event of the Station to the face's observer and to the publisher.
  class Observers final : public StationObserver {
   public:
    StationObserver* face = nullptr;
    StationObserver* publisher = nullptr;
    StationObserver* dashboard = nullptr;
    void readingTaken(const TakenReading& reading) override;
    void paramsReceived(bool ok) override;
    void crcMismatch() override;
    void packetIgnored(std::uint8_t kind) override;
    void latchesChanged(const AlarmLatches& latches) override;
    void logWriteFailed() override;
  };
  void stopPublishing();
  // /metrics counts what the MQTT outbox drops, when both run.
  void countMqttDropsInMetrics();
  void stopServing();

  void openJournal();
  void tellRecovery();

  DataDirectory dataDir_;
  Display* display_ = nullptr;
  Observers observers_;
  std::unique_ptr<MqttClient> client_;
  std::unique_ptr<MqttPublisher> mqttPublisher_;
  std::unique_ptr<Dashboard> dashboard_;
  SystemClock clock_;
  SerialPort serial_;
  QTimer watchdog_{this};         // TimerSignalOFFData
  QTimer saveTimer_{this};        // TimerSaveFile
  QTimer alarmTimer_{this};       // TimerAlarm
  QTimer alarmSoundTimer_{this};  // TimerAlarmSound
  QTimer reconnect_{this};        // tries a failed port again
  QTimer journalSync_{this};      // makes the journal durable, at most once a second
  std::unique_ptr<JournalFile> journal_;
  JournalFile::Recovery recovery_;
  std::string journalProblem_;  // why no journal is kept, when none is
  std::unique_ptr<Station> station_;
};

}  // namespace inc::platform
