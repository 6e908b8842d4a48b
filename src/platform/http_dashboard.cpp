/*
 * Turns the HTTP settings into a running server and words the outcome for the operator.
 * Dashboard::start checks the listen address, then the password file, then binds; the first
 * failure returns its reason and no server is kept. One hub is shared by the sink that fills it
 * and by the history and server that read it.
 */
#include "platform/http_dashboard.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include "core/mqtt/mqtt_config.h"

// The page lives in a static library's resources: registered by name before the first use.
static void registerDashboardResources() { Q_INIT_RESOURCE(dashboard); }

namespace inc::platform {
namespace {

QString qt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

ServingOutcome notServing(const QString& where, const QString& reason) {
  return {false, {}, QStringLiteral("Панель наблюдения не запущена (%1): %2").arg(where, reason)};
}

// Why an address could not be bound, in words, with the system's text after them (the server
// reports the system's text, or "no such address" for a name that resolves to none).
QString bindFailure(const std::string& systemText) {
  // Only the error's text arrives here, so its number is found again by comparing with strerror,
  // which must give the same wording in both places.
  static const std::pair<int, const char*> kReasons[] = {
      {EADDRINUSE, "адрес уже занят другой программой"},
      {EACCES, "нет прав на этот порт (порты ниже 1024 — только для root)"},
      {EADDRNOTAVAIL, "у этой машины нет такого адреса"},
      {EAFNOSUPPORT, "такой вид адреса здесь не поддерживается"},
  };
  for (const auto& [error, words] : kReasons)
    if (systemText == std::strerror(error)) return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(words), qt(systemText));
  if (systemText == "no such address") return QStringLiteral("такого адреса нет");
  return QStringLiteral("не удалось занять адрес (%1)").arg(qt(systemText));
}

QString notAnAddress(const std::string& listen) {
  return QStringLiteral("«%1» — не адрес вида [АДРЕС:]ПОРТ (порт от 0 до 65535)").arg(qt(listen));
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
  // A resource that cannot be opened gives an empty page, not an error.
  if (!page.open(QIODevice::ReadOnly)) return {};
  return page.readAll().toStdString();
}

// Member order matters: hub_ is built before the sink and history that refer to it, and server_,
// declared last, is destroyed first.
Dashboard::Dashboard(StationReadout station, std::optional<std::filesystem::path> logDir)
    : sink_(station, hub_), history_(hub_, HistorySources{std::move(logDir), {}, {}}) {}

Dashboard::~Dashboard() { stop(); }

ServingOutcome Dashboard::start(const HttpConfig& config, HttpServerOptions tuning) {
  // While a server is held, a repeated call ignores the new config and returns the current address
  // with an empty text.
  if (server_) return {true, qt(server_->address().url()), {}};
  const auto listen = parseListen(config.Listen);
  if (!listen) return notServing(QStringLiteral("Http Listen"), notAnAddress(config.Listen));
  tuning.listen = *listen;
  const QString where = qt(listen->text());
  // With no file named, tuning.password stays as the caller set it. A named file that is
  // unreadable or has an empty first line stops the start, rather than serving without a password.
  if (!config.PasswordFile.empty()) {
    auto password = readPasswordFile(config.PasswordFile);
    if (!password) return notServing(where, QStringLiteral("не удалось прочитать файл пароля %1").arg(qt(config.PasswordFile)));
    if (password->empty()) return notServing(where, QStringLiteral("первая строка файла пароля пуста"));
    tuning.password = std::move(*password);
  }
  auto server = std::make_unique<HttpServer>(hub_, dashboardPage(), std::move(tuning), &history_);
  if (const Status started = server->start(); !started) return notServing(where, bindFailure(started.error()));
  server_ = std::move(server);
  // Asked of the server, not taken from the config: for port 0 the real port is known only after
  // binding.
  const QString url = qt(server_->address().url());
  return {true, url,
          QStringLiteral("Панель наблюдения: %1 (адрес %2)").arg(url, qt(server_->address().text()))};
}

void Dashboard::stop() {
  if (server_) server_->stop();
}

}  // namespace inc::platform
