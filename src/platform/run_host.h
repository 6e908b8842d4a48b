#pragma once
// A running Station with everything that keeps it running: its timers (watchdog, alarm tick,
// alarm sound, periodic save, reconnect), the serial port with its reopening after a failure,
// and the data directory with the daily log files. The window and the headless monitor are two
// faces of it: they bring what shows the program (display, log, dialogs), take part in its one
// start-up sequence (start()) and drive the rest through it.
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/config/data_dir.h"
#include "core/config/settings.h"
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

// The configuration a run starts with: the configuration file, read once, with the command
// line's words over it.
struct StartConfig {
  LoadedSettings settings;  // the station's and the window's, with what could not be taken as it stood
  MqttConfig mqtt;
  HttpConfig http;
};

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

  // The command line's words over the configuration file's, for this run.
  struct Overrides {
    std::optional<std::string> port;  // the monitor's --port, over [ComPort1] Port
    std::optional<std::string> mqtt;  // --mqtt HOST[:PORT], over the "Mqtt" section
    std::optional<std::string> http;  // --http [ADDR:]PORT, over the "Http" section
  };

  // What a face does at its moments of the start-up sequence (start()); a moment the face does not
  // take does nothing.
  class Starting {
   public:
    virtual ~Starting() = default;
    // The configuration as read, before the station or the port takes any of it.
    virtual void settingsRead(const LoadedSettings& /*loaded*/) {}
    // The station and the port have taken their settings; nothing is published or served yet.
    virtual void settingsTaken(const Settings& /*settings*/) {}
    // What came of the dashboard: its address, why there is none, or nothing when it is off.
    virtual void servingStarted(const ServingOutcome& /*outcome*/) {}
    // Everything of the host runs; the face's last steps.
    virtual void running(const LoadedSettings& /*loaded*/) {}
  };

  // Reads the configuration file (once for the whole start), opens the journal (putting what a
  // dead run left there into the day's file), builds the Station and its timers; the alarm tick
  // and the alarm sound run from here on, the daily log files go to the data directory's "log".
  // The data directory must be locked by now (platform/data_dir_lock.h): the journal's replay
  // already writes there.
  RunHost(const Face& face, NumberFormat format, DataDirectory dataDir, const Overrides& overrides = {},
          QObject* parent = nullptr);
  ~RunHost() override;

  // The start-up sequence after the construction, the same for every face; see run_host.cpp for
  // its order and why.
  void start(Starting& face);
  // The configuration this run started with.
  const StartConfig& startConfig() const { return config_; }

  Station& station() { return *station_; }
  const Station& station() const { return *station_; }
  SerialPort& serial() { return serial_; }
  // The timers as the core drives them (for the settings dialog, which sets the save pace).
  Timers& timers() { return *this; }
  const DataDirectory& dataDirectory() const { return dataDir_; }
  std::filesystem::path configFile() const { return configFilePath(dataDir_.path); }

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

  // The MQTT client, when the configuration names a broker; finish() and the end of the host
  // close its connection cleanly.
  MqttClient* publisher() { return client_.get(); }
  // The dashboard, when the configuration turns it on.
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
  // The steps of start(), in its order.
  void takeSettings(Starting& face);
  // Publishing to an MQTT broker, when the configuration names one: from now on every reading,
  // latch change and accepted parameter block also goes to the broker, through a network thread
  // of its own.
  void startPublishing();
  // The read-only dashboard over HTTP, when the configuration turns it on: from now on every
  // reading, latch change, parameter block and port change also goes to it. The program goes on
  // whatever came of it.
  ServingOutcome startServing();
  // The watchdog runs, the periodic save at the options' pace; what the journal brought back from
  // a run that died is told.
  void startTimers();
  void stopPublishing();
  // /metrics counts what the MQTT outbox drops, when both run.
  void countMqttDropsInMetrics();
  void stopServing();

  void openJournal();
  void tellRecovery();

  DataDirectory dataDir_;
  StartConfig config_;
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
