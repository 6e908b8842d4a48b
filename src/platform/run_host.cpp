#include "platform/run_host.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "core/config/window_settings.h"
#include "core/log/log_files.h"
#include "core/log/rescue_file.h"
#include "core/mqtt/mqtt_publisher.h"
#include "core/station/station_settings.h"
#include "core/text/paths.h"
#include "platform/http_dashboard.h"
#include "platform/mqtt_client.h"

namespace inc::platform {
namespace {

constexpr long long kJournalSyncMs = 1000;  // the journal is durable at most this long after a write

// A timer's interval as the program sets it: 0 stops the timer, a new interval restarts it from
// now, the interval it already runs with keeps its pace.
void setTimerInterval(QTimer& timer, int ms) {
  if (ms <= 0) {
    timer.stop();
  } else if (!timer.isActive() || timer.interval() != ms) {
    timer.start(ms);
  }
}

// The configuration file, read once for the whole start: the station's settings and the
// broker's and the dashboard's sections come from the same bytes. A file that cannot be read, or
// holds no text, gives every default (its problem is among the settings' problems).
StartConfig readStartConfig(const std::filesystem::path& configFile, const RunHost::Overrides& overrides) {
  const IniFileContent file = readIniFile(configFile);
  const IniReader sections(file.state == IniFileContent::State::Text ? IniDocument::parse(file.bytes)
                                                                     : IniDocument{});
  StartConfig config{settingsFromFile(file), loadMqttConfig(sections, overrides.mqtt),
                     readHttpConfig(sections)};
  applyHttpOption(config.http, overrides.http);
  if (overrides.port) config.settings.settings.ComPort1.port.port = *overrides.port;
  return config;
}

}  // namespace

RunHost::RunHost(const Face& face, NumberFormat format, DataDirectory dataDir, const Overrides& overrides,
                 QObject* parent)
    : QObject(parent), dataDir_(std::move(dataDir)), config_(readStartConfig(configFile(), overrides)) {
  watchdog_.setObjectName(QStringLiteral("TimerSignalOFFData"));
  saveTimer_.setObjectName(QStringLiteral("TimerSaveFile"));
  alarmTimer_.setObjectName(QStringLiteral("TimerAlarm"));
  alarmSoundTimer_.setObjectName(QStringLiteral("TimerAlarmSound"));
  reconnect_.setObjectName(QStringLiteral("TimerReconnect"));
  watchdog_.setInterval(schedule::kWatchdogMs);

  display_ = face.display;
  openJournal();
  Station::Ports ports;
  ports.journal = journal_.get();
  ports.log = face.log;
  ports.clock = &clock_;
  ports.display = face.display;
  ports.timers = this;
  observers_.face = face.observer;
  ports.observer = &observers_;
  ports.serial = &serial_;
  ports.dialogs = face.dialogs;
  ports.clipboard = face.clipboard;
  ports.sound = face.sound;
  station_ = std::make_unique<Station>(ports, format);
  station_->setDailyLogDirectory(dailyLogDirectory(dataDir_.path));
  // Readings of a dead run that the day's file would not take now go out with this run's saves.
  if (!recovery_.unwrittenReadings.empty()) station_->keepUnwrittenReadings(recovery_.unwrittenReadings);

  // The port's and the timers' events (ComPort1RxChar, ComPort1Lost, TimerSignalOFFDataTimer,
  // TimerSaveFileTimer, TimerAlarmTimer, TimerAlarmSoundTimer, TimerReconnectTimer).
  Station& s = *station_;
  serial_.setBytesHandler([&s](std::span<const std::uint8_t> b) { s.receive(b); });
  connect(&serial_, &SerialPort::connectionChanged, this, &RunHost::connectionChanged);
  connect(&serial_, &SerialPort::lost, this, [this](const QString& reason) {
    station_->portLost();
    emit portLost(reason);
  });
  connect(&watchdog_, &QTimer::timeout, this, [&s] { s.noDataTick(); });
  connect(&saveTimer_, &QTimer::timeout, this, [&s] { s.savePending(); });
  connect(&alarmTimer_, &QTimer::timeout, this, [&s] { s.alarmTick(); });
  connect(&alarmSoundTimer_, &QTimer::timeout, this, [&s] { s.alarmSoundTick(); });
  connect(&reconnect_, &QTimer::timeout, this, [&s] { s.reconnectTick(); });

  // Both alarm timers run from the start; start-up gives the sound its TimeSound pace.
  alarmTimer_.start(schedule::kAlarmTickMs);
  alarmSoundTimer_.start(schedule::kFirstAlarmSoundMs);
}

RunHost::~RunHost() {
  stopPublishing();
  stopServing();
  for (QTimer* t : {&watchdog_, &saveTimer_, &alarmTimer_, &alarmSoundTimer_, &reconnect_}) t->stop();
  serial_.setBytesHandler(nullptr);
  serial_.close();
}

// The journal comes first: a run that died left its readings there, and this run's readings go
// there before anything shows them.
void RunHost::openJournal() {
  auto opened = JournalFile::open(dataDir_.path, dailyLogDirectory(dataDir_.path),
                                  dailyLogFileName(clock_.now()), recovery_);
  if (!opened) {
    journalProblem_ = "Журнал восстановления не ведётся: " + opened.error();
    return;
  }
  journal_ = std::move(*opened);
  journal_->onFailure([this](const std::string& text) {
    if (display_) display_->setStatusText(text);
  });
  // The first reading after a sync: the next one a second after the last, or now when that was
  // longer ago. Nothing is synced while no reading comes.
  journalSync_.setSingleShot(true);
  journalSync_.setObjectName(QStringLiteral("TimerJournalSync"));
  connect(&journalSync_, &QTimer::timeout, this, [this] { journal_->sync(); });
  journal_->onUnsynced([this] {
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(journal_->sinceLastSync());
    if (!journalSync_.isActive())
      journalSync_.start(
          static_cast<int>(std::clamp<long long>(kJournalSyncMs - since.count(), 0, kJournalSyncMs)));
  });
}

void RunHost::tellRecovery() {
  if (!display_) return;
  if (!journalProblem_.empty()) display_->setStatusText(journalProblem_);
  if (recovery_.readings == 0 && recovery_.failure.empty()) return;
  const std::string count = std::to_string(recovery_.readings);
  display_->setStatusText(
      recovery_.failure.empty()
          ? "Из журнала восстановления записано в " + pathText(recovery_.file) + " показаний: " + count
          : "Показания из журнала восстановления (" + count + ") не удалось записать: " + recovery_.failure +
                ". Они будут записаны при следующем сохранении.");
}

// The start-up sequence of every run; the faces differ only in what they do at their moments.
// Before it, the runner took the data directory's lock (nothing of this run may write there, not
// even the journal's replay, while another program holds it), and the constructor read the
// configuration and opened the journal (before the port can bring the first reading).
//   1. the settings read: the monitor tells the file's problems first of all, the window takes
//      its place on the screens;
//   2. the port's settings, then the station's: in force before anything can open the port;
//      the face shows them, and the window opens its port here when OpenStart says so (a
//      failure in its balloon; the status bar's last words are kept for what follows);
//   3. the broker and the dashboard, before the event loop brings the first reading;
//   4. the timers, and the journal's news of a run that died;
//   5. the face's last steps: the monitor opens its port and keeps trying one that is missing,
//      after everything else is told; the window tells the file's problems last of all, so that
//      its status bar keeps them.
void RunHost::start(Starting& face) {
  takeSettings(face);
  startPublishing();
  face.servingStarted(startServing());
  startTimers();
  face.running(config_.settings);
}

void RunHost::takeSettings(Starting& face) {
  face.settingsRead(config_.settings);
  const Settings& settings = config_.settings.settings;
  serial_.setSettings(settings.ComPort1.port);
  applySettings(settings, *station_);  // options, alarm bands, controller parameters
  face.settingsTaken(settings);
}

void RunHost::discardJournal() {
  if (journal_) journal_->discard();
}

void RunHost::startTimers() {
  tellRecovery();
  // The first periodic save one full interval from now.
  setSaveFileInterval(saveTimerIntervalMs(station_->options().SaveIntervalMinutes));
  watchdog_.start();
}

void RunHost::stopTimers() {
  for (QTimer* t : {&watchdog_, &saveTimer_, &reconnect_}) t->stop();
}

bool RunHost::finish() {
  stopTimers();
  const bool allWritten = station_->closingSave();
  if (allWritten) discardJournal();
  serial_.close();
  stopPublishing();
  stopServing();
  return allWritten;
}

void RunHost::startPublishing() {
  if (!config_.mqtt.enabled() || client_) return;
  client_ = std::make_unique<MqttClient>(config_.mqtt);
  mqttPublisher_ = std::make_unique<MqttPublisher>(station_->readout(), client_->outbox());
  observers_.publisher = mqttPublisher_.get();
  connect(client_.get(), &MqttClient::brokerLost, this, &RunHost::brokerLost);
  connect(client_.get(), &MqttClient::brokerBack, this, &RunHost::brokerBack);
  connect(client_.get(), &MqttClient::readingsDropped, this, &RunHost::readingsDropped);
  client_->start();
  countMqttDropsInMetrics();
}

void RunHost::stopPublishing() {
  observers_.publisher = nullptr;
  if (client_) client_->stop();
}

ServingOutcome RunHost::startServing() {
  if (!config_.http.enabled()) return {};
  if (!dashboard_) {
    dashboard_ = std::make_unique<Dashboard>(station_->readout(), dailyLogDirectory(dataDir_.path));
    dashboard_->portChanged(serial_.portName(), serial_.isOpen());
    connect(&serial_, &SerialPort::connectionChanged, this,
            [this](bool open) { dashboard_->portChanged(serial_.portName(), open); });
  }
  ServingOutcome outcome = dashboard_->start(config_.http);
  observers_.dashboard = outcome.listening ? &dashboard_->sink() : nullptr;
  countMqttDropsInMetrics();
  return outcome;
}

void RunHost::countMqttDropsInMetrics() {
  // The client outlives the dashboard's server: both end with the host, the dashboard first.
  if (!dashboard_ || !client_) return;
  dashboard_->hub().metrics().countMqttDropsFrom([&outbox = client_->outbox()] { return outbox.droppedTotal(); });
}

void RunHost::stopServing() {
  observers_.dashboard = nullptr;
  if (dashboard_) dashboard_->stop();
}

void RunHost::Observers::readingTaken(const TakenReading& reading) {
  if (face) face->readingTaken(reading);
  if (publisher) publisher->readingTaken(reading);
  if (dashboard) dashboard->readingTaken(reading);
}
void RunHost::Observers::paramsReceived(bool ok) {
  if (face) face->paramsReceived(ok);
  if (publisher) publisher->paramsReceived(ok);
  if (dashboard) dashboard->paramsReceived(ok);
}
void RunHost::Observers::crcMismatch() {
  if (face) face->crcMismatch();
  if (dashboard) dashboard->crcMismatch();
}
void RunHost::Observers::packetIgnored(std::uint8_t kind) {
  if (face) face->packetIgnored(kind);
  if (dashboard) dashboard->packetIgnored(kind);
}
void RunHost::Observers::logWriteFailed() {
  if (face) face->logWriteFailed();
  if (dashboard) dashboard->logWriteFailed();
}
void RunHost::Observers::latchesChanged(const AlarmLatches& latches) {
  if (face) face->latchesChanged(latches);
  if (publisher) publisher->latchesChanged(latches);
  if (dashboard) dashboard->latchesChanged(latches);
}

std::optional<std::filesystem::path> RunHost::rescueUnwritten(const std::string& readings) {
  if (readings.empty()) return std::nullopt;
  auto file = writeRescueFile(readings, clock_.now(), systemEnvironment, dataDir_.path);
  if (!file) return std::nullopt;
  return std::move(*file);
}

RunHost::Ending RunHost::finishAndRescue() {
  Ending ending;
  ending.allWritten = finish();
  if (ending.allWritten) return ending;
  try {
    ending.rescueFile = rescueUnwritten(station_->unwrittenReadings());
  } catch (const std::bad_alloc&) {
    ending.outOfMemory = true;  // told by the face like any rescue that failed
  }
  return ending;
}

void RunHost::setSaveFileInterval(int ms) {
  // For the crash campaign (scripts/kill-campaign.py), which needs many saves to die in: the
  // periodic save's pace in ms instead of the settings' minutes.
  if (const char* pace = std::getenv("INCUBATOR_SAVE_EVERY_MS"); pace != nullptr && ms > 0)
    ms = std::max(1, std::atoi(pace));
  setTimerInterval(saveTimer_, ms);
}
void RunHost::setAlarmSoundInterval(int ms) { setTimerInterval(alarmSoundTimer_, ms); }
void RunHost::startReconnect(int ms) { setTimerInterval(reconnect_, ms); }

}  // namespace inc::platform
