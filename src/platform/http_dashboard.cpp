#include "platform/http_dashboard.h"

#include <QFile>

#include "core/mqtt/mqtt_config.h"

// The page lives in a static library's resources: registered by name before the first use.
static void registerDashboardResources() { Q_INIT_RESOURCE(dashboard); }

namespace inc::platform {
namespace {

QString qt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

ServingOutcome notServing(const std::string& where, const std::string& reason) {
  return {false, {}, QStringLiteral("Панель наблюдения не запущена (%1): %2").arg(qt(where), qt(reason))};
}

}  // namespace

HttpConfig loadHttpConfig(const std::filesystem::path& configFile,
                          const std::optional<std::string>& httpOption) {
  HttpConfig config = readHttpConfig(IniReader(configFile));
  applyHttpOption(config, httpOption);
  return config;
}

std::string dashboardPage() {
  registerDashboardResources();
  QFile page(QStringLiteral(":/dashboard/index.html"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  return page.readAll().toStdString();
}

Dashboard::Dashboard(StationReadout station) : sink_(station, hub_) {}

Dashboard::~Dashboard() { stop(); }

ServingOutcome Dashboard::start(const HttpConfig& config, HttpServerOptions tuning) {
  if (server_) return {true, qt(server_->address().url()), {}};
  const auto listen = parseListen(config.Listen);
  if (!listen) return notServing("Http Listen", listen.error());
  tuning.listen = *listen;
  if (!config.PasswordFile.empty()) {
    auto password = readPasswordFile(config.PasswordFile);
    if (!password) return notServing(listen->text(), password.error());
    if (password->empty()) return notServing(listen->text(), "the password file's first line is empty");
    tuning.password = std::move(*password);
  }
  auto server = std::make_unique<HttpServer>(hub_, dashboardPage(), std::move(tuning));
  if (const Status started = server->start(); !started) return notServing(listen->text(), started.error());
  server_ = std::move(server);
  const QString url = qt(server_->address().url());
  return {true, url,
          QStringLiteral("Панель наблюдения: %1 (адрес %2)").arg(url, qt(server_->address().text()))};
}

void Dashboard::stop() {
  if (server_) server_->stop();
}

}  // namespace inc::platform
