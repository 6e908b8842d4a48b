#include "headless/monitor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <map>

#include "core/config/data_dir.h"
#include "core/config/settings.h"
#include "core/station/station.h"
#include "core/text/paths.h"
#include "headless/stdout_lines.h"
#include "platform/data_dir_lock.h"
#include "platform/http_dashboard.h"
#include "platform/run_host.h"
#include "platform/serial_port_list.h"
#include "platform/service_notifier.h"
#include "platform/signal_watcher.h"

namespace inc::headless {
namespace {

constexpr qint64 kRepeatQuietSeconds = 60;  // the same warning at most once a minute
constexpr int kDropReportMs = 60000;        // dropped stdout lines are counted once a minute

std::string stamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

void report(const std::string& message) { std::cerr << "[" << stamp() << "] " << message << std::endl; }

// What the window would show, as lines on the terminal: readings on stdout, the rest on stderr.
class TerminalDisplay final : public Display, public StationObserver {
 public:
  void readingTaken(const TakenReading& reading) override {
    out_.write(reading.line);
    if (out_.closed() && !toldClosed_) {
      toldClosed_ = true;
      report("stdout closed: reading lines are no longer printed (receiving and saving go on)");
    }
  }

  void showBalloon(std::string_view title, std::string_view text, int) override {
    std::string message(title);
    message += ' ';
    for (char c : text) message += (c == '\r' || c == '\n') ? ' ' : c;
    // A warning the watchdog repeats every 3 seconds is told once a minute, not 20 times.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto [it, fresh] = lastShown_.try_emplace(message, now);
    if (!fresh && now - it->second < kRepeatQuietSeconds) return;
    it->second = now;
    report(message);
  }

  // The status bar's news: parameters received, a port or a file that works again, failures.
  void setStatusText(std::string_view text) override {
    if (!text.empty()) report(std::string(text));
  }

  // No panels and no chart here: the station need not format their texts.
  bool showsReadings() const override { return false; }

  void forgetShown() { lastShown_.clear(); }

  void reportDropped() {
    if (const auto n = out_.takeDropped())
      report("stdout: " + std::to_string(n) + " reading lines dropped (the reader does not keep up)");
  }

 private:
  StdoutLines out_;
  bool toldClosed_ = false;
  std::map<std::string, qint64> lastShown_;
};

struct MonitorOptions {
  std::optional<std::string> port;
  bool listPorts = false;
};

Result<MonitorOptions> parseMonitor(const CommandLine& cl) {
  MonitorOptions o;
  const OptionTable table{"monitor",
                          {{"--port", true,
                            [&o](const std::string& v) -> Status {
                              if (v.empty())
                                return Failure{"monitor: --port needs a port name, not an empty one"};
                              o.port = v;
                              return {};
                            }},
                           flagOption("--list-ports", o.listPorts)},
                          nullptr};
  if (Status read = readOptions(cl.args, table); !read) return Failure{read.error()};
  return o;
}

// The data directory a monitor may run with: a --data-dir that does not exist yet is created
// (a monitor that runs and keeps nothing would be worse than one that refuses to start).
Result<DataDirectory> monitorDataDirectory(const CommandLine& cl, const char* argv0) {
  DataDirectory dir = chooseDataDirectory(cl.global.dataDir, currentExecutablePath(argv0));
  if (!cl.global.dataDir) return dir;
  std::error_code ec;
  if (std::filesystem::exists(dir.path, ec) && !std::filesystem::is_directory(dir.path, ec))
    return Failure{"--data-dir '" + *cl.global.dataDir + "' is a file, not a directory"};
  std::filesystem::create_directories(dir.path, ec);
  if (!std::filesystem::is_directory(dir.path, ec))
    return Failure{"cannot create the data directory '" + *cl.global.dataDir + "': " + ec.message()};
  return dir;
}

// `monitor --list-ports`: the name to give --port, a tab, what the port is; one port a line.
int listPorts() {
  for (const SerialPortChoice& port : platform::availableSerialPorts())
    std::cout << port.name << '\t' << port.description << '\n';
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "incubator: monitor: cannot write the list of ports to stdout\n";
    return 2;
  }
  return 0;
}

// Another program already keeps its readings in this directory: two would mix two controllers'
// readings in one daily file.
std::string lockRefusal(const std::filesystem::path& dir, const platform::DataDirLock& lock) {
  return "the data directory '" + pathText(dir) + "' is in use by another incubator program, process " +
         platform::describeHolder(lock.holder()) +
         "; each monitor needs a data directory of its own (--data-dir)";
}

// One monitoring run: the run host with the terminal for its face, until a stop signal.
class Monitor final : public QObject, private platform::RunHost::Starting {
 public:
  Monitor(NumberFormat format, const DataDirectory& dataDir, const platform::RunHost::Overrides& overrides);
  // The run host's start-up, then the event loop until a stop signal. The exit status: 0, or 1
  // when readings had to go to a rescue file.
  int run(const std::vector<int>& signalsToWatch);

 private:
  static platform::RunHost::Face face(ReadingLog& log, TerminalDisplay& display);
  // The monitor's moments of the start-up (platform::RunHost::Starting).
  void settingsRead(const LoadedSettings& loaded) override;
  void settingsTaken(const Settings& settings) override;
  void servingStarted(const platform::ServingOutcome& outcome) override;
  void running(const LoadedSettings& loaded) override;
  void portLost(const QString& reason) { report("Порт " + portName_ + " потерян: " + reason.toStdString()); }
  void brokerLost(const QString& text, const QString& reason) {
    report(text.toStdString() + " (" + reason.toStdString() + ")");
  }
  void tell(const QString& text) { report(text.toStdString()); }
  void signalReceived(int signalNumber);
  void stop();

  VectorReadingLog log_;
  TerminalDisplay display_;
  platform::RunHost host_;
  std::string portName_;
  QTimer dropReport_;
  platform::ServiceNotifier notifier_;
  int status_ = 0;
};

platform::RunHost::Face Monitor::face(ReadingLog& log, TerminalDisplay& display) {
  platform::RunHost::Face face;
  face.log = &log;
  face.display = &display;
  face.observer = &display;
  return face;
}

Monitor::Monitor(NumberFormat format, const DataDirectory& dataDir,
                 const platform::RunHost::Overrides& overrides)
    : host_(face(log_, display_), format, dataDir, overrides) {
  connect(&host_, &platform::RunHost::portLost, this, &Monitor::portLost);
  connect(&host_, &platform::RunHost::brokerLost, this, &Monitor::brokerLost);
  connect(&host_, &platform::RunHost::brokerBack, this, &Monitor::tell);
  connect(&host_, &platform::RunHost::readingsDropped, this, &Monitor::tell);
  connect(&dropReport_, &QTimer::timeout, this, [this] { display_.reportDropped(); });
}

// The file's problems are the first lines the monitor writes: whoever reads the journal of the
// service sees them above what they change.
void Monitor::settingsRead(const LoadedSettings& loaded) {
  for (const SettingProblem& p : loaded.problems) report(describeSettingProblem(p, host_.configFile()));
}

void Monitor::settingsTaken(const Settings&) {
  portName_ = host_.serial().settings().port;
  report("monitoring " + portName_ + ", data in " + pathText(host_.dataDirectory().path));
}

// The dashboard's address in use, or why there is none; the monitor goes on either way.
void Monitor::servingStarted(const platform::ServingOutcome& outcome) {
  if (!outcome.text.isEmpty()) report(outcome.text.toStdString());
}

// A headless monitor runs for weeks: a port that is missing at the start, or vanishes later
// (a USB adapter pulled out), is tried again every few seconds.
void Monitor::running(const LoadedSettings&) {
  Station& station = host_.station();
  station.startListening();
  if (!host_.serial().isOpen()) station.keepReopening();
}

int Monitor::run(const std::vector<int>& signalsToWatch) {
  host_.start(*this);
  dropReport_.start(kDropReportMs);
  platform::SignalWatcher signalWatcher(signalsToWatch);
  connect(&signalWatcher, &platform::SignalWatcher::received, this, &Monitor::signalReceived);
  notifier_.ready();  // under systemd: running, and the watchdog's pings from the event loop
  QCoreApplication::exec();
  return status_;
}

void Monitor::signalReceived(int signalNumber) {
#ifdef SIGUSR1
  if (signalNumber == SIGUSR1) {  // the operator's "Сброс тревоги"
    host_.station().resetAlarms();
    display_.forgetShown();  // a new alarm after the reset is told at once
    report("Сброс тревоги");
    return;
  }
#endif
  (void)signalNumber;
  stop();
}

// The closing save; what the daily file could not take goes to a rescue file, named here.
void Monitor::stop() {
  notifier_.stopping();
  display_.reportDropped();
  const platform::RunHost::Ending ending = host_.finishAndRescue();
  if (!ending.allWritten) {
    status_ = 1;
    report(ending.rescueFile
               ? "readings the daily log file could not take are in " + pathText(*ending.rescueFile) +
                     "; the journal keeps them too, for the next start"
               : std::string("readings the daily log file could not take could not be rescued either; "
                             "the journal keeps them for the next start"));
  }
  QCoreApplication::quit();
}

}  // namespace

int runMonitor(const CommandLine& cl, int& argc, char** argv) {
  // Before anything is told, read or opened: a stop signal from here on ends the monitor through
  // its closing save, however early it comes.
  // (main caught them at its first statement already; catching again costs nothing.)
  const std::vector<int> signalsToWatch = platform::firstMomentSignals();
  platform::catchSignals(signalsToWatch);

  const auto parsed = parseMonitor(cl);
  if (!parsed) return failWith(std::cerr, parsed.error());
  const MonitorOptions& o = *parsed;
  if (o.listPorts) return listPorts();
  const auto dataDir = monitorDataDirectory(cl, argc > 0 ? argv[0] : nullptr);
  if (!dataDir) return failWith(std::cerr, "monitor: " + dataDir.error());
  const platform::DataDirLock lock = platform::DataDirLock::take(dataDir->path, "incubator monitor");
  if (lock.refused()) return failWith(std::cerr, "monitor: " + lockRefusal(dataDir->path, lock));
  if (!lock.held())
    return failWith(std::cerr, "monitor: the data directory '" + pathText(dataDir->path) +
                                   "' cannot be locked: " + lock.failure() +
                                   "; without its lock a second program could write the same daily files");
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);  // a closed stdout ends the lines, not the monitor
#endif
  QCoreApplication app(argc, argv);
  Monitor monitor(NumberFormat(cl.global.decimal), *dataDir, {o.port, cl.global.mqtt, cl.global.http});
  return monitor.run(signalsToWatch);
}

}  // namespace inc::headless
