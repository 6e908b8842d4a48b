// The program as a Prometheus target, tried with Debian's own Prometheus: `promtool check metrics`
// over what a monitor fed by the simulator serves (before its first reading and after), a
// Prometheus of the test's own on loopback scraping that monitor until T1 shows the value the
// monitor printed, and `promtool test rules` over the example alert rules. Without the
// prometheus package the tests say so and skip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <string>

#include "event_wait.h"
#include "http_client.h"
#include "simulator_process.h"

namespace {

using inc::test::exchange;
using inc::test::RawHttp;
using inc::test::Simulator;
using inc::test::waitFor;

QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

#define SKIP_WITHOUT(name)                                                                       \
  do {                                                                                            \
    if (tool(name).isEmpty())                                                                     \
      GTEST_SKIP() << name << " is not installed (Debian's prometheus package, which `make test` " \
                              "installs)";                                                        \
  } while (false)

// `incubator monitor --http 127.0.0.1:0` on a port; its output is gathered as it comes.
struct Monitor {
  QProcess process;
  QByteArray out, err;

  Monitor(const QString& dataDir, const QString& port) {
    process.start(QStringLiteral(INCUBATOR_EXE), {"--decimal", ",", "--data-dir", dataDir, "--http", "127.0.0.1:0",
                                                   "monitor", "--port", port});
  }
  ~Monitor() {
    if (const auto pid = static_cast<pid_t>(process.processId()); pid > 0) ::kill(pid, SIGTERM);
    process.waitForFinished(10000);
  }
  void collect() {
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
  }
  int dashboardPort() {
    const QRegularExpression told(QStringLiteral("Панель наблюдения: http://127\\.0\\.0\\.1:(\\d+)/"));
    int port = 0;
    waitFor([&] {
      collect();
      const auto m = told.match(QString::fromUtf8(err));
      if (m.hasMatch()) port = m.captured(1).toInt();
      return port > 0;
    });
    return port;
  }
  bool waitForReading() {
    return waitFor([&] { return collect(), out.contains('\n'); });
  }
  // The T1 values of the reading lines printed so far, as Prometheus writes numbers ("37.5").
  QSet<QString> printedT1() {
    collect();
    QSet<QString> values;
    const QRegularExpression t1(QStringLiteral("^T1=(-?\\d+),(\\d+)"), QRegularExpression::MultilineOption);
    for (auto it = t1.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
      const auto m = it.next();
      values.insert(QString::number((m.captured(1) + "." + m.captured(2)).toDouble(), 'g', 10));
    }
    return values;
  }
};

std::string metricsOf(int port) {
  RawHttp http(port);
  exchange(http, "GET", "/metrics");
  EXPECT_EQ(http.status(), 200) << http.head();
  return http.body();
}

// What `promtool check metrics` says of `text`: its exit status and everything it wrote.
std::pair<int, QString> promtoolCheck(const std::string& text) {
  QProcess promtool;
  promtool.setProcessChannelMode(QProcess::MergedChannels);
  promtool.start(tool("promtool"), {"check", "metrics"});
  promtool.write(text.data(), static_cast<qint64>(text.size()));
  promtool.closeWriteChannel();
  promtool.waitForFinished(60000);
  return {promtool.exitCode(), QString::fromUtf8(promtool.readAll())};
}

struct ServedCase {
  const char* name;
  bool controllerThere;  // else the port never opens: no reading comes
};

class PrometheusServedTextTest : public ::testing::TestWithParam<ServedCase> {};

TEST_P(PrometheusServedTextTest, PromtoolFindsNothingToSay) {
  SKIP_WITHOUT("promtool");
  QTemporaryDir tmp;
  Simulator sim(100);
  Monitor monitor(tmp.path(), GetParam().controllerThere ? sim.port : tmp.filePath("no-such-port"));
  const int port = monitor.dashboardPort();
  ASSERT_GT(port, 0) << monitor.err.toStdString();
  if (GetParam().controllerThere) {
    ASSERT_TRUE(monitor.waitForReading()) << monitor.err.toStdString();
  }

  const std::string text = metricsOf(port);
  EXPECT_EQ(text.find("incubator_temperature_celsius") != std::string::npos, GetParam().controllerThere) << text;
  const auto [status, said] = promtoolCheck(text);
  EXPECT_EQ(status, 0) << said.toStdString();
  EXPECT_TRUE(said.isEmpty()) << said.toStdString() << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Metrics, PrometheusServedTextTest,
                         ::testing::Values(ServedCase{"AfterReadings", true}, ServedCase{"BeforeAnyReading", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A port nothing listens on now (the system's choice, let go).
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// A Prometheus of the test's own: its configuration and storage in a temporary directory, its web
// API on a free loopback port, never the system's (a Debian machine with systemd runs the
// package's own on 9090).
struct OwnPrometheus {
  QTemporaryDir dir;
  QProcess process;
  int port = freePort();

  OwnPrometheus(int targetPort, const QString& rules) {
    QFile config(dir.filePath("prometheus.yml"));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("global:\n"
                                "  scrape_interval: 1s\n"
                                "  evaluation_interval: 1s\n"
                                "rule_files:\n"
                                "  - %1\n"
                                "scrape_configs:\n"
                                "  - job_name: incubator\n"
                                "    static_configs:\n"
                                "      - targets: ['127.0.0.1:%2']\n"
                                "        labels:\n"
                                "          incubator: hall1\n")
                     .arg(rules)
                     .arg(targetPort)
                     .toUtf8());
    config.close();
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool("prometheus"),
                  {"--config.file=" + config.fileName(), "--storage.tsdb.path=" + dir.filePath("data"),
                   "--web.listen-address=127.0.0.1:" + QString::number(port)});
  }
  ~OwnPrometheus() {
    process.terminate();
    if (!process.waitForFinished(30000)) process.kill();
    process.waitForFinished(5000);
  }
  // The "data" of an API answer (GET over HTTP/1.0, so that the answer comes whole, unchunked),
  // or an empty object while Prometheus is not answering yet.
  QJsonObject api(const QString& pathAndQuery) {
    RawHttp http(port);
    if (!http.connected()) return {};
    http.send("GET " + pathAndQuery.toStdString() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    http.closedWithin(5000);
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(http.body())).object();
    return answer["status"].toString() == "success" ? answer["data"].toObject() : QJsonObject();
  }
};

TEST(PrometheusTarget, APrometheusScrapingTheMonitorSeesT1AsTheMonitorPrintedIt) {
  SKIP_WITHOUT("prometheus");
  QTemporaryDir tmp;
  Simulator sim(200);
  Monitor monitor(tmp.path(), sim.port);
  const int port = monitor.dashboardPort();
  ASSERT_GT(port, 0) << monitor.err.toStdString();
  OwnPrometheus prometheus(port, QStringLiteral(INCUBATOR_SOURCE_DIR "/packaging/prometheus/incubator-alerts.yml"));

  const QString query = "/api/v1/query?query=" + QString::fromLatin1(QUrl::toPercentEncoding(
                                                     R"(incubator_temperature_celsius{sensor="t1"})"));
  QJsonObject sample;
  QString value;
  const bool seen = waitFor(
      [&] {
        const QJsonArray result = prometheus.api(query)["result"].toArray();
        if (result.size() != 1) return false;
        sample = result[0].toObject();
        value = sample["value"].toArray()[1].toString();
        return monitor.printedT1().contains(value);
      },
      90000);
  ASSERT_TRUE(seen) << "Prometheus said " << value.toStdString() << "; printed: "
                    << QStringList(monitor.printedT1().values()).join(' ').toStdString() << "\n"
                    << prometheus.process.readAll().toStdString();
  const QJsonObject labels = sample["metric"].toObject();
  EXPECT_EQ(labels["job"].toString(), "incubator");
  EXPECT_EQ(labels["incubator"].toString(), "hall1") << "the name is Prometheus' target label";
  EXPECT_EQ(labels["instance"].toString(), QStringLiteral("127.0.0.1:%1").arg(port));

  // The example rules load there as well and are evaluated without an error.
  QJsonArray rules;
  EXPECT_TRUE(waitFor([&] {
    const QJsonArray groups = prometheus.api("/api/v1/rules")["groups"].toArray();
    rules = groups.isEmpty() ? QJsonArray() : groups[0]["rules"].toArray();
    for (const QJsonValue rule : rules)
      if (rule.toObject()["health"].toString() != "ok") return false;
    return rules.size() == 4;
  })) << QJsonDocument(rules).toJson().toStdString();
}

// The rules pass promtool's checks and its unit tests (tests/prometheus), and the example scrape
// configuration, pointed at them, is a valid configuration.
TEST(PrometheusTarget, TheExampleAlertRulesFireWhenTheyShouldAndOnlyThen) {
  SKIP_WITHOUT("promtool");
  const QString rules = QStringLiteral(INCUBATOR_SOURCE_DIR "/packaging/prometheus/incubator-alerts.yml");
  QTemporaryDir tmp;
  QFile example(QStringLiteral(INCUBATOR_SOURCE_DIR "/packaging/prometheus/prometheus-incubators.yml"));
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  QFile config(tmp.filePath("prometheus.yml"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QString::fromUtf8(example.readAll()).replace("/etc/prometheus/incubator-alerts.yml", rules).toUtf8());
  config.close();
  for (const QStringList& args :
       {QStringList{"check", "rules", rules},
        QStringList{"test", "rules", INCUBATOR_SOURCE_DIR "/tests/prometheus/incubator-alerts_test.yml"},
        QStringList{"check", "config", config.fileName()}}) {
    QProcess promtool;
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(tool("promtool"), args);
    ASSERT_TRUE(promtool.waitForFinished(120000));
    EXPECT_EQ(promtool.exitCode(), 0) << args.join(' ').toStdString() << "\n" << promtool.readAll().toStdString();
  }
}

}  // namespace
