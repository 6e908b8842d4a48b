#include "headless/monitor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <map>
#include <new>

#include "core/config/data_dir.h"
#include "core/config/settings.h"
#include "core/config/station_settings.h"
#include "core/station.h"
#include "core/text/paths.h"
#include "headless/stdout_lines.h"
#include "platform/data_dir_lock.h"
#include "platform/http_dashboard.h"
#include "platform/mqtt_client.h"
#include "platform/run_host.h"
#include "platform/serial_port_list.h"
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
  void readingAppended(std::size_t, std::string_view line) override {
    out_.write(line);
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

bool parseMonitor(const CommandLine& cl, MonitorOptions& o, std::string& error) {
  ArgReader r(cl.args);
  while (!r.done() && error.empty()) {
    const std::string a = r.take();
    if (a == "--port") {
      const auto v = r.value(a);
      if (!v) error = v.error();
      else if (v->empty()) error = "monitor: --port needs a port name, not an empty one";
      else o.port = *v;
    } else if (a == "--list-ports") {
      o.listPorts = true;
    } else {
      error = "monitor: unknown argument " + a;
    }
  }
  return error.empty();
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

}  // namespace

int runMonitor(const CommandLine& cl, int& argc, char** argv) {
  // Before anything is told, read or opened: a stop signal from here on ends the monitor through
  // its closing save, however early it comes.
  std::vector<int> signalsToWatch = platform::stopSignals();
#ifdef SIGUSR1
  signalsToWatch.push_back(SIGUSR1);
#endif
  platform::catchSignals(signalsToWatch);

  MonitorOptions o;
  std::string error;
  if (!parseMonitor(cl, o, error)) {
    std::cerr << "incubator: " << error << "\n";
    return 2;
  }
  if (o.listPorts) return listPorts();
  const auto dataDir = monitorDataDirectory(cl, argc > 0 ? argv[0] : nullptr);
  if (!dataDir) {
    std::cerr << "incubator: monitor: " << dataDir.error() << "\n";
    return 2;
  }
  const platform::DataDirLock lock = platform::DataDirLock::take(dataDir->path, "incubator monitor");
  if (lock.refused()) {
    std::cerr << "incubator: monitor: " << lockRefusal(dataDir->path, lock) << "\n";
    return 2;
  }
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);  // a closed stdout ends the lines, not the monitor
#endif
  QCoreApplication app(argc, argv);
  const std::filesystem::path iniPath = configFilePath(dataDir->path);
  const LoadedSettings loaded = loadSettingsChecked(iniPath);
  for (const SettingProblem& p : loaded.problems) report(describeSettingProblem(p, iniPath));
  const Settings& settings = loaded.settings;

  VectorReadingLog log;
  TerminalDisplay display;
  platform::RunHost::Face face;
  face.log = &log;
  face.display = &display;
  face.observer = &display;
  platform::RunHost host(face, NumberFormat(cl.global.decimal), *dataDir);
  Station& station = host.station();
  applySettings(settings, station);

  ComPortSettings port = settings.ComPort1.port;
  if (o.port) port.port = *o.port;
  host.serial().setSettings(port);
  report("monitoring " + port.port + ", data in " + pathText(dataDir->path));

  QObject::connect(&host, &platform::RunHost::portLost, [&](const QString& reason) {
    report("Порт " + port.port + " потерян: " + reason.toStdString());
  });
  QObject::connect(&host, &platform::RunHost::brokerLost, [&](const QString& text, const QString& reason) {
    report(text.toStdString() + " (" + reason.toStdString() + ")");
  });
  QObject::connect(&host, &platform::RunHost::brokerBack,
                   [&](const QString& text) { report(text.toStdString()); });
  QObject::connect(&host, &platform::RunHost::readingsDropped,
                   [&](const QString& text) { report(text.toStdString()); });
  host.startPublishing(platform::loadMqttConfig(host.configFile(), cl.global.mqtt));
  // The dashboard's address in use, or why there is none; the monitor goes on either way.
  const platform::ServingOutcome serving =
      host.startServing(platform::loadHttpConfig(host.configFile(), cl.global.http));
  if (!serving.text.isEmpty()) report(serving.text.toStdString());
  host.startTimers();

  // A headless monitor runs for weeks: a port that is missing at the start, or vanishes later
  // (a USB adapter pulled out), is tried again every few seconds.
  station.startListening();
  if (!host.serial().isOpen()) station.keepReopening();

  QTimer dropReport;
  QObject::connect(&dropReport, &QTimer::timeout, [&] { display.reportDropped(); });
  dropReport.start(kDropReportMs);

  int status = 0;
  platform::SignalWatcher signalWatcher(signalsToWatch);
  QObject::connect(&signalWatcher, &platform::SignalWatcher::received, [&](int signalNumber) {
#ifdef SIGUSR1
    if (signalNumber == SIGUSR1) {  // the operator's "Сброс тревоги"
      station.resetAlarms();
      display.forgetShown();  // a new alarm after the reset is told at once
      report("Сброс тревоги");
      return;
    }
#endif
    (void)signalNumber;
    display.reportDropped();
    if (!host.finish()) {
      status = 1;
      std::optional<std::filesystem::path> file;
      try {
        file = host.rescueUnwritten(station.unwrittenReadings());
      } catch (const std::bad_alloc&) {
        // no memory left for the text: told below like any rescue that failed
      }
      report(file ? "readings the daily log file could not take are in " + pathText(*file)
                  : std::string("readings the daily log file could not take could not be rescued either"));
    }
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  return status;
}

}  // namespace inc::headless
