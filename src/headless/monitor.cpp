#include "headless/monitor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <iostream>
#include <map>

#include "core/config/data_dir.h"
#include "core/config/settings.h"
#include "core/config/station_settings.h"
#include "core/station.h"
#include "core/text/paths.h"
#include "platform/serial_port.h"

namespace inc::headless {
namespace {

std::atomic<bool> gStopRequested{false};
std::atomic<bool> gResetRequested{false};
extern "C" void onMonitorStopSignal(int) { gStopRequested = true; }
extern "C" void onMonitorResetSignal(int) { gResetRequested = true; }

constexpr int kWatchdogMs = 3000;
constexpr int kReconnectMs = 5000;
constexpr qint64 kRepeatQuietSeconds = 60;  // the same warning at most once a minute

std::string stamp() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
}

// What the window would show, as lines on the terminal.
class TerminalDisplay final : public Display, public StationObserver {
 public:
  void readingAppended(std::size_t, std::string_view line) override { std::cout << line << std::endl; }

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

  void setStatusText(std::string_view text) override {
    // Failures of a handler land in the status bar; the monitor tells them.
    if (text.rfind("Ошибка", 0) == 0) report(std::string(text));
  }

  void forgetShown() { lastShown_.clear(); }

  static void report(const std::string& message) {
    std::cerr << "[" << stamp() << "] " << message << std::endl;
  }

 private:
  std::map<std::string, qint64> lastShown_;
};

class QtTimers final : public Timers {
 public:
  explicit QtTimers(QTimer& watchdog) : watchdog_(watchdog) {}
  void stopWatchdog() override { watchdog_.stop(); }
  void startWatchdog() override { watchdog_.start(); }

 private:
  QTimer& watchdog_;
};

struct MonitorOptions {
  std::optional<std::string> port;
};

bool parseMonitor(const cli::CommandLine& cl, MonitorOptions& o, std::string& error) {
  cli::ArgReader r(cl.args);
  while (!r.done() && error.empty()) {
    const std::string a = r.take();
    if (a == "--port") {
      if (auto v = r.value(a, error)) o.port = *v;
    } else {
      error = "monitor: unknown argument " + a;
    }
  }
  return error.empty();
}

}  // namespace

int runMonitor(const cli::CommandLine& cl, int& argc, char** argv) {
  MonitorOptions o;
  std::string error;
  if (!parseMonitor(cl, o, error)) {
    std::cerr << "incubator: " << error << "\n";
    return 2;
  }
  QCoreApplication app(argc, argv);
  const DataDirectory dataDir =
      chooseDataDirectory(cl.global.dataDir, currentExecutablePath(argc > 0 ? argv[0] : nullptr));
  const Settings settings = loadSettings(configFilePath(dataDir.path));

  VectorReadingLog log;
  SystemClock clock;
  TerminalDisplay display;
  QTimer watchdog, saveTimer, reconnect, stopPoll, alarmTick;
  QtTimers timers(watchdog);
  platform::SerialPort serial;
  ComPortSettings port = settings.ComPort1.port;
  if (o.port) port.port = *o.port;
  serial.setSettings(port);

  Station::Ports ports;
  ports.log = &log;
  ports.clock = &clock;
  ports.display = &display;
  ports.timers = &timers;
  ports.observer = &display;
  ports.serial = &serial;
  Station station(ports, NumberFormat(cl.global.decimal));
  applySettings(settings, station);
  station.setDailyLogDirectory(dataDir.path / "log");
  TerminalDisplay::report("monitoring " + port.port + ", data in " + pathText(dataDir.path));

  serial.setBytesHandler([&](std::span<const std::uint8_t> b) { station.ComPort1RxChar(b); });
  QObject::connect(&serial, &platform::SerialPort::lost, [&](const QString& reason) {
    TerminalDisplay::report("Порт " + port.port + " потерян: " + reason.toStdString());
    station.receiver().resetWritePosition();
    reconnect.start();
  });

  watchdog.setInterval(kWatchdogMs);
  QObject::connect(&watchdog, &QTimer::timeout, [&] { station.TimerSignalOFFDataTimer(); });
  watchdog.start();

  // The alarm tick as the window runs it: its balloons are told here (once a minute while an
  // alarm stays latched); SIGUSR1 is the operator's "Сброс тревоги".
  alarmTick.setInterval(Station::kAlarmTickMs);
  QObject::connect(&alarmTick, &QTimer::timeout, [&] { station.TimerAlarmTimer(); });
  alarmTick.start();

  if (station.options.SaveIntervalMinutes > 0) {
    saveTimer.setInterval(station.options.SaveIntervalMinutes * 60000);
    QObject::connect(&saveTimer, &QTimer::timeout, [&] { station.TimerSaveFileTimer(); });
    saveTimer.start();
  }

  // A headless monitor runs for weeks: a port that is missing or vanishes (a USB adapter
  // pulled out) is tried again every few seconds. The first failure is told at once.
  reconnect.setInterval(kReconnectMs);
  QObject::connect(&reconnect, &QTimer::timeout, [&] {
    if (serial.isOpen()) return reconnect.stop();
    std::string why;
    if (serial.open(why)) {
      station.receiver().resetWritePosition();
      TerminalDisplay::report("Порт " + port.port + " открыт");
      reconnect.stop();
    }
  });
  station.SpBtnOpenComClick();
  if (!serial.isOpen()) reconnect.start();

  std::signal(SIGINT, onMonitorStopSignal);
  std::signal(SIGTERM, onMonitorStopSignal);
#ifdef SIGUSR1
  std::signal(SIGUSR1, onMonitorResetSignal);
#endif
  stopPoll.setInterval(100);
  QObject::connect(&stopPoll, &QTimer::timeout, [&] {
    if (gResetRequested.exchange(false)) {
      station.N21Click();
      display.forgetShown();  // a new alarm after the reset is told at once
      TerminalDisplay::report("Сброс тревоги");
    }
    if (!gStopRequested) return;
    station.TimerSaveFileTimer();  // the closing save: pending readings reach the daily file
    serial.close();
    QCoreApplication::quit();
  });
  stopPoll.start();
  QCoreApplication::exec();
  return 0;
}

}  // namespace inc::headless
