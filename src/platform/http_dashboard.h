#pragma once
// The dashboard as the run host keeps it: the hub the program's events feed, the sink that
// feeds it, and the HTTP server that reads it, started from the "Http" section (or --http).
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/http/dashboard_hub.h"
#include "core/http/dashboard_sink.h"
#include "core/http/history.h"
#include "core/http/http_config.h"
#include "platform/http_server.h"

namespace inc::platform {

// The "Http" section of the configuration file with `--http [ADDR:]PORT` over it.
HttpConfig loadHttpConfig(const std::filesystem::path& configFile, const std::optional<std::string>& httpOption);

// The page built into the program (resources/dashboard/index.html).
std::string dashboardPage();

// What starting the dashboard came to, as the operator is told it.
struct ServingOutcome {
  bool listening = false;
  QString url;   // the address in use, when listening
  QString text;  // "Панель наблюдения: http://…/" or why there is none
};

class Dashboard {
 public:
  // `logDir`: the daily log files' folder, for the history and the downloads (none: the readings
  // held in memory only).
  explicit Dashboard(StationReadout station, std::optional<std::filesystem::path> logDir = std::nullopt);
  ~Dashboard();

  // Binds and serves; `tuning` carries what tests shorten (timeouts), its address is replaced.
  ServingOutcome start(const HttpConfig& config, HttpServerOptions tuning = {});
  void stop();

  StationObserver& sink() { return sink_; }
  DashboardHub& hub() { return hub_; }
  void portChanged(const std::string& name, bool open) { hub_.port(name, open); }

 private:
  DashboardHub hub_;
  DashboardSink sink_;
  DashboardHistory history_;
  std::unique_ptr<HttpServer> server_;
};

}  // namespace inc::platform
