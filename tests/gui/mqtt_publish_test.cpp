// Publishing against a real mosquitto: a station decoding a simulated run, the publisher as its
// observer, the libmosquitto client on its own thread, and a subscriber that records what the
// broker delivers.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>

#include <QProcess>
#include <QRegularExpression>

#include "../core/reading_message_of_line.h"
#include "core/log/reading_log.h"
#include "core/mqtt/mqtt_publisher.h"
#include "core/sim/controller_sim.h"
#include "core/station/station.h"
#include "ha_discovery_schema.h"
#include "main_window_rig.h"
#include "mqtt_broker.h"
#include "platform/mqtt_client.h"

namespace inc {
namespace {

using platform::MqttClient;
using test::MosquittoBroker;
using test::RecordingSubscriber;
using test::waitFor;

// The plain listener refuses anonymous clients, hence the user name and the file with the matching
// password. Topic and DiscoveryPrefix keep their defaults, which the tests spell out as
// "incubator" and "homeassistant"; the client id returns in the discovery topics and entity ids.
MqttConfig plainConfig(const MosquittoBroker& broker) {
  MqttConfig c;
  c.Host = "127.0.0.1";
  c.Port = broker.plainPort();
  c.ClientId = "incubator-test";
  c.Username = MosquittoBroker::kUser;
  c.PasswordFile = broker.path("password.txt").toStdString();
  return c;
}

// A station fed by a simulated controller, publishing through a client.
class PublishingStation {
 public:
  // The publisher is made here in the body because it needs both the station's readout and the
  // client's outbox. A small capacity and a short notice interval let a test reach an overflow and
  // its notices quickly.
  explicit PublishingStation(MqttConfig config, std::size_t outboxCapacity = MqttOutbox::kCapacity,
                             std::int64_t dropNoticeIntervalMs = DropNotices::kIntervalMs)
      : client(std::move(config), outboxCapacity, dropNoticeIntervalMs) {
    publisher = std::make_unique<MqttPublisher>(station.readout(), client.outbox());
  }
  // Ends the client's work before any member goes: station, forward and publisher are destroyed
  // ahead of the client, whose thread would otherwise still run meanwhile. A test may have stopped
  // the client already, so stop() is called twice there.
  ~PublishingStation() { client.stop(); }

  // Hands the packets to the station on the calling thread, one after another without a pause,
  // whether or not the broker can be reached.
  void feedReadings(int count) {
    for (int i = 0; i < count; ++i) station.receive(sim.nextTelemetry());
  }
  // The reading messages the log's lines make, in order, with the UTC offset the system gives
  // for each (the client asks it once an hour).
  std::vector<std::string> expectedReadings() const {
    std::vector<std::string> r;
    // Built from the log and not from the outbox, so readings the outbox dropped are in the list
    // too; a test that expects drops has to skip them itself.
    for (std::size_t i = 0; i < log.lineCount(); ++i) {
      r.push_back(test::readingMessageOfLine(log.line(i), &systemUtcOffsetSeconds));
    }
    return r;
  }

  using Forward = test::ForwardToPublisher;

  // The order of the members matters: the station takes pointers to log, clock and forward, so
  // these come before it and outlive it.
  ControllerSimulator sim{SimOptions{}};
  VectorReadingLog log;
  SystemClock clock;
  MqttClient client;
  std::unique_ptr<MqttPublisher> publisher;
  // Takes the address of the pointer, not its value: the station below wants its observer before
  // the constructor's body has made the publisher.
  Forward forward{&publisher};
  Station station{{.log = &log, .clock = &clock, .observer = &forward}, NumberFormat(',')};
};

// Leaves just the payloads in order of arrival, so that one comparison of two vectors covers
// number, order and content.
std::vector<std::string> payloads(const std::vector<test::ReceivedMessage>& messages) {
  std::vector<std::string> r;
  for (const auto& m : messages) r.push_back(m.payload);
  return r;
}

// The latest status counts: an "offline" followed by "online" is online, and no status yet is not.
bool online(const RecordingSubscriber& sub) {
  const auto status = sub.on("incubator/status");
  return !status.empty() && status.back().payload == "online";
}

// The recorder subscribes before the client starts. Readings are not retained, so a subscriber
// without an earlier session would miss those published before it came.
TEST(MqttBroker, EveryReadingArrivesOnceInOrderAndTheRetainedStateStays) {
  MosquittoBroker broker;
  broker.start();
  RecordingSubscriber sub(broker, {"incubator/#"});
  PublishingStation p(plainConfig(broker));
  inc::test::changeBands(p.station, [](AlarmBands& b) {
    b.HmLow = 70;
  });  // the simulated humidity is below: the humidity alarm latches
  p.client.start();
  ASSERT_TRUE(waitFor([&] { return online(sub); }, 30000)) << broker.log();

  // Gives the station the parameters that the retained "incubator/params" message is compared with
  // further down.
  p.station.receive(p.sim.parameterPacket());
  p.feedReadings(60);
  // Waits for at least 60, then compares the whole list: a reading that came twice or out of order
  // makes the vectors differ.
  ASSERT_TRUE(waitFor([&] { return sub.on("incubator/reading").size() >= 60; }, 30000));
  EXPECT_EQ(payloads(sub.on("incubator/reading")), p.expectedReadings());

  // A dashboard that connects now gets the retained messages at once.
  RecordingSubscriber late(broker, {"incubator/#", "homeassistant/#"}, "late-dashboard", false);
  // Four retained messages of the station (status, state, alarm, params) and eleven of discovery.
  // This subscriber has a client id of its own, because a broker drops the older connection when a
  // second one comes with the same id.
  ASSERT_TRUE(waitFor([&] { return late.messages().size() >= 4 + 11; }, 30000));
  // Wants exactly one message on the topic, with the retained flag set. Without any it returns an
  // empty text, so the comparisons below fail instead of reading past the end of the list.
  const auto retained = [&](const std::string& topic) {
    const auto m = late.on(topic);
    EXPECT_EQ(m.size(), 1u) << topic;
    EXPECT_TRUE(!m.empty() && m[0].retained) << topic;
    return m.empty() ? std::string() : m[0].payload;
  };
  EXPECT_EQ(retained("incubator/status"), "online");
  // The retained state repeats the latest reading message, here the sixtieth.
  EXPECT_EQ(retained("incubator/state"), p.expectedReadings().back());
  EXPECT_EQ(retained("incubator/alarm"), R"({"t1":false,"t2":false,"hm":true,"nodata":false})");
  EXPECT_EQ(retained("incubator/params"), paramsJson(p.station.params(), NumberFormat(',')));
  // Discovery as Home Assistant takes it today: its entity ids, stale values expiring, the
  // origin, the diagnostics of the latest reading.
  const struct {
    // The middle of the discovery topic, between the prefix and "/config". The dash of the client
    // id stays in it, while the entity id next to it has an underscore: incubator-test becomes
    // incubator_test.
    const char* object;
    const char* entityId;
    const char* extra;
  } discovered[] = {
      {"sensor/incubator-test/t1", "sensor.incubator_test_t1", R"("suggested_display_precision":1)"},
      {"sensor/incubator-test/t2", "sensor.incubator_test_t2", R"("expire_after":180)"},
      {"sensor/incubator-test/t3", "sensor.incubator_test_t3", R"("expire_after":180)"},
      {"sensor/incubator-test/hm", "sensor.incubator_test_hm", R"("suggested_display_precision":0)"},
      {"binary_sensor/incubator-test/alarm_t1", "binary_sensor.incubator_test_alarm_t1", R"("problem")"},
      {"binary_sensor/incubator-test/alarm_t2", "binary_sensor.incubator_test_alarm_t2", R"("problem")"},
      {"binary_sensor/incubator-test/alarm_hm", "binary_sensor.incubator_test_alarm_hm", R"("problem")"},
      {"binary_sensor/incubator-test/alarm_nodata", "binary_sensor.incubator_test_alarm_nodata", "nodata"},
      {"sensor/incubator-test/outputs", "sensor.incubator_test_outputs", R"("entity_category":"diagnostic")"},
      {"sensor/incubator-test/status", "sensor.incubator_test_status", R"("entity_category":"diagnostic")"},
      {"sensor/incubator-test/last_reading", "sensor.incubator_test_last_reading", R"("timestamp")"},
  };
  for (const auto& d : discovered) {
    SCOPED_TRACE(d.object);
    const std::string config = retained(std::string("homeassistant/") + d.object + "/config");
    // The closing quote belongs to the text searched for, so a longer entity id that merely begins
    // the same way does not match.
    EXPECT_NE(config.find(std::string(R"("default_entity_id":")") + d.entityId + "\""), std::string::npos)
        << config;
    EXPECT_NE(config.find(d.extra), std::string::npos) << config;
    EXPECT_NE(config.find(R"("origin":{"name":"incubator")"), std::string::npos) << config;
    EXPECT_NE(config.find(R"("manufacturer":)"), std::string::npos) << config;
    const auto problems =
        test::haDiscoveryProblems(std::string("homeassistant/") + d.object + "/config", config);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  EXPECT_TRUE(late.on("incubator/reading").empty());  // readings are not retained

  // "Сброс тревоги" clears the latch: the change follows the readings, and stays retained.
  p.station.resetAlarms();
  const std::string cleared = R"({"t1":false,"t2":false,"hm":false,"nodata":false})";
  // Two subscribers, two deliveries: each gets the change in its own time.
  ASSERT_TRUE(waitFor([&] {
    const auto all = sub.messages();
    return late.on("incubator/alarm").size() == 2 && !all.empty() && all.back().topic == "incubator/alarm";
  }));
  EXPECT_EQ(late.on("incubator/alarm").back().payload, cleared);
  const auto all = sub.messages();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().topic, "incubator/alarm");
  EXPECT_EQ(all.back().payload, cleared);

  // A clean end says "offline".
  p.client.stop();
  // back() needs a status to be there already; the wait for "online" at the start of the test saw
  // to that.
  ASSERT_TRUE(waitFor([&] { return sub.on("incubator/status").back().payload == "offline"; }, 30000));
}

TEST(MqttBroker, ReadingsOfTheGapArriveWhenTheBrokerStartsAfterTheProgram) {
  MosquittoBroker broker;
  {
    // The dashboard's session is known to the broker before it goes away.
    broker.start();
    // Leaves a persistent session behind under the default client id. The broker queues QoS 1
    // messages for it while nobody is connected, and the subscriber made later with the same id
    // takes them over. Without it, readings published before that subscriber connects would be
    // gone.
    RecordingSubscriber once(broker, {"incubator/reading"});
  }
  broker.stop();
  PublishingStation p(plainConfig(broker));
  QSignalSpy lost(&p.client, &MqttClient::brokerLost);
  QSignalSpy back(&p.client, &MqttClient::brokerBack);
  p.client.start();
  p.feedReadings(5);
  // The signal carries two texts: the message for the user first, the reason second.
  ASSERT_TRUE(waitFor([&] { return !lost.empty(); }, 30000));
  EXPECT_EQ(lost.at(0).at(0).toString(),
            QString("Нет связи с брокером MQTT: 127.0.0.1:%1").arg(broker.plainPort()));
  p.feedReadings(5);
  broker.start();
  RecordingSubscriber sub(broker, {"incubator/reading"});
  // Five readings were fed before the outage was told and five after it. All ten were waiting when
  // the broker came up on the same port.
  ASSERT_TRUE(waitFor([&] { return sub.on("incubator/reading").size() >= 10; }, 30000));
  EXPECT_EQ(payloads(sub.on("incubator/reading")), p.expectedReadings());
  ASSERT_TRUE(waitFor([&] { return back.size() == 1; }, 30000));
  EXPECT_EQ(back.at(0).at(0).toString(), "Связь с брокером MQTT восстановлена");
  EXPECT_EQ(lost.size(), 1);  // several failed tries, one outage
}

TEST(MqttBroker, AFullOutboxDropsTheOldestReadingsAndTellsTheCountWhileItGrowsAndTheTotal) {
  MosquittoBroker broker;
  {
    // Again a session made in advance, so that readings published before the later subscriber
    // connects are kept for it.
    broker.start();
    RecordingSubscriber once(broker, {"incubator/reading"});
  }
  broker.stop();
  // The alarm flags and five readings; the count so far told every 300 ms instead of a minute.
  PublishingStation p(plainConfig(broker), 6, 300);
  QSignalSpy dropped(&p.client, &MqttClient::readingsDropped);
  // An empty text as long as nothing was told, so the waits below can ask before the first notice.
  const auto lastTold = [&] { return dropped.empty() ? QString() : dropped.back().at(0).toString(); };
  const QString growing = "Очередь MQTT переполнена: не опубликовано старых показаний: ";
  p.client.start();
  p.feedReadings(8);
  // Of six places one is taken by the alarm flags, which leaves five for readings: eight fed, five
  // kept, three dropped.
  ASSERT_TRUE(waitFor([&] { return lastTold() == growing + "3"; }, 30000)) << lastTold().toStdString();
  // More go while the broker stays away: the count is told again, not only the first loss.
  p.feedReadings(4);
  // Twelve fed by now, five kept, seven dropped. The count runs on from the start of the outage
  // and does not begin again with each notice.
  ASSERT_TRUE(waitFor([&] { return lastTold() == growing + "7"; }, 30000)) << lastTold().toStdString();
  const qsizetype toldWhileAway = dropped.size();
  EXPECT_LE(toldWhileAway, 3);  // at most one count per interval, not one per reading
  broker.start();
  RecordingSubscriber sub(broker, {"incubator/reading"});
  ASSERT_TRUE(waitFor([&] { return sub.on("incubator/reading").size() >= 5; }, 30000));
  const auto all = p.expectedReadings();
  // The log has all twelve readings. The first seven were dropped, so the eighth to the twelfth
  // arrive, still in order.
  EXPECT_EQ(payloads(sub.on("incubator/reading")), std::vector<std::string>(all.begin() + 7, all.end()));
  // Exactly one more notice comes with the connection: the total of the outage, in its own
  // wording.
  ASSERT_TRUE(waitFor([&] { return dropped.size() == toldWhileAway + 1; }, 30000));
  EXPECT_EQ(lastTold(),
            "Связь с брокером MQTT восстановлена; за время обрыва не опубликовано старых показаний: 7");
  // Longer than two of the 300 ms intervals, so a notice that wrongly repeated itself would show
  // by now.
  QTest::qWait(700);  // nothing more went: nothing more is told
  EXPECT_EQ(dropped.size(), toldWhileAway + 1);
}

TEST(MqttBroker, BrokerKilledAndRestartedLosesNoReading) {
  MosquittoBroker broker;
  broker.start();
  RecordingSubscriber sub(broker, {"incubator/reading"});
  PublishingStation p(plainConfig(broker));
  QSignalSpy lost(&p.client, &MqttClient::brokerLost);
  QSignalSpy back(&p.client, &MqttClient::brokerBack);
  p.client.start();
  p.feedReadings(10);
  ASSERT_TRUE(waitFor([&] { return sub.on("incubator/reading").size() >= 10; }, 30000));
  // The broker saves the dashboard's session every second; only a save made after it
  // subscribed lets the restarted broker keep the readings for it. On a busy machine that
  // takes longer than a second.
  const QDateTime received = QDateTime::currentDateTime();
  ASSERT_TRUE(waitFor(
      [&] {
        // Made anew on each try, because a QFileInfo keeps what it once read about the file and
        // would not see a later save.
        const QFileInfo db(broker.path(QStringLiteral("db/mosquitto.db")));
        // The margin keeps out a save made at about the moment the readings arrived.
        return db.exists() && db.lastModified() > received.addMSecs(100);
      },
      10000));
  broker.kill();
  // Fed while the broker is dead: these wait in the outbox. With the ten before the kill and the
  // ten after the restart that makes the thirty awaited below.
  p.feedReadings(10);
  ASSERT_TRUE(waitFor([&] { return !lost.empty(); }, 30000));
  broker.start();
  p.feedReadings(10);
  ASSERT_TRUE(waitFor([&] { return sub.on("incubator/reading").size() >= 30; }, 40000));
  // QoS 1 allows a message to be delivered twice, and a repeated one may come late. The pause lets
  // it arrive, and the comparison would then fail on it.
  QTest::qWait(300);  // nothing more comes
  EXPECT_EQ(payloads(sub.on("incubator/reading")), p.expectedReadings());
  EXPECT_EQ(lost.size(), 1);
  EXPECT_EQ(back.size(), 1);
}

TEST(MqttBroker, AClientIdWithCyrillicLettersGivesOneUnderscoreEachAndValidEntityIds) {
  MosquittoBroker broker;
  broker.start();
  RecordingSubscriber sub(broker, {"homeassistant/#"});
  MqttConfig config = plainConfig(broker);
  // Space, dot and slash become one underscore each and the three Cyrillic letters three more:
  // Inc_hall_1 followed by four underscores.
  config.ClientId = "Inc hall.1/инк";
  PublishingStation p(config);
  p.client.start();
  ASSERT_TRUE(waitFor([&] { return sub.messages().size() >= 11; }, 30000)) << broker.log();
  for (const auto& m : sub.messages()) {
    SCOPED_TRACE(m.topic);
    EXPECT_TRUE(m.topic.starts_with("homeassistant/sensor/Inc_hall_1____/") ||
                m.topic.starts_with("homeassistant/binary_sensor/Inc_hall_1____/"));
    EXPECT_NE(m.payload.find(R"("default_entity_id":")"), std::string::npos);
    // The entity id is in lower case, unlike the topic. A run of underscores would not be valid in
    // it, which the check of the rules below covers.
    EXPECT_NE(m.payload.find(".inc_hall_1_"), std::string::npos) << m.payload;
    const auto problems = test::haDiscoveryProblems(m.topic, m.payload);
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST(MqttBroker, WrongPasswordIsToldOnceAndTheReadingsWait) {
  MosquittoBroker broker;
  broker.start();
  MqttConfig config = plainConfig(broker);
  // The broker runs and answers, but refuses the login: an outage of another kind than a port
  // nobody listens on.
  config.PasswordFile = broker.path("wrong-password.txt").toStdString();
  PublishingStation p(config);
  QTemporaryDir dataDir;
  p.station.setDailyLogDirectory(std::filesystem::path(dataDir.path().toStdString()));
  QSignalSpy lost(&p.client, &MqttClient::brokerLost);
  p.client.start();
  ASSERT_TRUE(waitFor([&] { return !lost.empty(); }, 30000));
  // The second text of the signal has the reason, here the broker's own answer to the login as
  // libmosquitto words it.
  EXPECT_TRUE(lost.at(0).at(1).toString().contains("not authorised"))
      << lost.at(0).at(1).toString().toStdString();
  p.feedReadings(5);
  QTest::qWait(3500);  // two more refused tries
  EXPECT_EQ(lost.size(), 1);
  EXPECT_EQ(p.client.outbox().size(), 1u + 5u);  // the alarm flags and the readings wait
  // The daily file is written as ever.
  p.station.savePending();
  const QStringList files = QDir(dataDir.path()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile f(dataDir.filePath(files[0]));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // One T1= for each of the five readings: the refused login does not hold up the file.
  EXPECT_EQ(f.readAll().count("T1="), 5);
}

TEST(MqttBroker, ABrokerThatNeverAnswersIsAnOutageAndStoppingDoesNotWaitForIt) {
  // A socket that listens but never accepts nor answers: the connection is made by the
  // system, the broker's answer never comes.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one at bind; getsockname then tells which, for
  // the configuration.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
  MqttConfig config;
  config.Host = "127.0.0.1";
  config.Port = ntohs(a.sin_port);
  PublishingStation p(config);
  QSignalSpy lost(&p.client, &MqttClient::brokerLost);
  p.client.start();
  // The connection itself succeeds, so the outage can only come from the client's own limit on
  // waiting for an answer; the 30 s here leave room for it.
  ASSERT_TRUE(waitFor([&] { return !lost.empty(); }, 30000));
  EXPECT_EQ(lost.at(0).at(1).toString(), "no answer from the broker");
  QElapsedTimer stopping;
  stopping.start();
  p.client.stop();
  // Stopping must break off the wait for an answer. If it sat the wait out, closing the program
  // would hang as long as the broker is silent.
  EXPECT_LT(stopping.elapsed(), 1000);
  ::close(silent);
}

TEST(MqttBroker, OverTlsTheCertificateAndTheHostNameAreVerified) {
  MosquittoBroker broker;
  broker.start();
  // Listens on the plain port. The TLS listeners belong to the same broker, so what is published
  // over them arrives here too.
  RecordingSubscriber sub(broker, {"incubator/reading"});
  struct Case {
    const char* name;
    const char* host;
    const char* caFile;
    bool delivers;
    const char* reason;  // a part of the reason told
    int port;
  };
  // Asked for while the broker holds its three ports, so it cannot be one of them.
  const int nobodyListens = test::freeLoopbackPort();
  const Case cases[] = {
      {"trusted certificate for the host", "127.0.0.1", "ca.crt", true, "", broker.tlsPort()},
      {"certificate of an unknown CA", "127.0.0.1", "other-ca.crt", false,
       "certificate is not trusted: not signed by the CA of", broker.tlsPort()},
      {"certificate for another host name", "127.0.0.1", "ca.crt", false,
       "not made out to the host name 127.0.0.1 (host name verification failed)", broker.otherNameTlsPort()},
      // Told at once, not after the 10 s a broker has to answer.
      {"nobody listens on the port", "127.0.0.1", "ca.crt", false, "Connection refused", nobodyListens},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MqttConfig config;
    config.Host = c.host;
    config.Port = c.port;
    // Made of the CA file and the port, a pair that differs from case to case, so each case
    // connects under its own client id.
    config.ClientId = std::string("tls-") + c.caFile + "-" + std::to_string(c.port);
    config.CAFile = broker.path(c.caFile).toStdString();
    PublishingStation p(config);
    QSignalSpy lost(&p.client, &MqttClient::brokerLost);
    p.client.start();
    // The recorder serves all the cases and keeps what came before, so each case counts from here:
    // after the first one it already has three readings.
    const std::size_t before = sub.on("incubator/reading").size();
    p.feedReadings(3);
    if (c.delivers) {
      EXPECT_TRUE(waitFor([&] { return sub.on("incubator/reading").size() == before + 3; }, 30000));
      EXPECT_EQ(lost.size(), 0);
    } else {
      ASSERT_TRUE(waitFor([&] { return !lost.empty(); }, 30000));
      EXPECT_EQ(lost.at(0).at(0).toString(),
                QString("Нет связи с брокером MQTT: %1:%2").arg(c.host).arg(c.port));
      EXPECT_TRUE(lost.at(0).at(1).toString().contains(c.reason))
          << lost.at(0).at(1).toString().toStdString();
      // Time for a reading to get through if the client published in spite of the failed check.
      // The three fed above stay unsent and go with this station.
      QTest::qWait(500);
      EXPECT_EQ(sub.on("incubator/reading").size(), before);
    }
  }
}

}  // namespace
}  // namespace inc

namespace inc {
namespace {

// `incubator monitor --mqtt` from outside, reading a simulated controller on a pseudo-terminal.
class MonitorRun {
 public:
  // The file is complete before the monitor starts, because the temporary stream closes at the end
  // of its statement. The simulator tells the name of its pseudo-terminal in its first line of
  // output, so it has to run first. Host and port come from the command line; user name, password
  // file and client id from the ini.
  MonitorRun(const MosquittoBroker& broker, int port) {
    std::ofstream(dir.filePath("incubator.ini").toStdString(), std::ios::binary)
        << "[Mqtt]\r\nUsername=" << MosquittoBroker::kUser
        << "\r\nPasswordFile=" << broker.path("password.txt").toStdString() << "\r\nClientId=monitor\r\n";
    sim.start(QStringLiteral(INCUBATOR_EXE), {"simulate", "--pty", "--interval", "50"});
    sim.waitForReadyRead(5000);
    const QString pty = QString::fromUtf8(sim.readLine()).trimmed();
    monitor.start(QStringLiteral(INCUBATOR_EXE),
                  {"--decimal", ".", "--data-dir", dir.path(), "--mqtt", QString("127.0.0.1:%1").arg(port),
                   "monitor", "--port", pty});
  }
  // The monitor goes first, while the simulator still holds the other end of its port. Each kill
  // is followed by a wait, so that no process outlives the directory it works in.
  ~MonitorRun() {
    monitor.kill();
    monitor.waitForFinished(5000);
    sim.kill();
    sim.waitForFinished(5000);
  }
  // Gathers the bytes of all calls and decodes them together, so a letter of several bytes split
  // between two reads comes out whole. From "a\nb\nc" it gives a and b; c waits for its line
  // break.
  QStringList stdoutLines() {
    out += monitor.readAllStandardOutput();
    QStringList lines = QString::fromUtf8(out).split('\n');
    lines.removeLast();  // the part after the last line break
    return lines;
  }
  // Everything written so far, not just what is new since the last call, so a test can search it
  // and count in it repeatedly.
  QString stderrText() {
    err += monitor.readAllStandardError();
    return QString::fromUtf8(err);
  }

  QTemporaryDir dir;
  QProcess sim, monitor;
  QByteArray out, err;
};

TEST(MqttBroker, MonitorPublishesItsReadingsAndItsLastWillFollowsKill9) {
  MosquittoBroker broker;
  broker.start();
  RecordingSubscriber sub(broker, {"incubator/#"});
  MonitorRun run(broker, broker.plainPort());
  // The broker and the monitor's stdout are two roads: each has its five by the time both do.
  ASSERT_TRUE(waitFor(
      [&] { return sub.on("incubator/reading").size() >= 5 && run.stdoutLines().size() >= 5; }, 30000))
      << run.stderrText().toStdString() << broker.log();
  const QStringList lines = run.stdoutLines();
  const auto readings = sub.on("incubator/reading");
  ASSERT_GE(lines.size(), 5);
  // Compares the first five alone, since the monitor goes on reading and both lists keep growing.
  for (int i = 0; i < 5; ++i) {
    const std::string want = test::readingMessageOfLine(lines[i].toStdString(), &localUtcOffsetSeconds);
    EXPECT_EQ(readings[static_cast<std::size_t>(i)].payload, want);
  }
  EXPECT_EQ(sub.on("incubator/status").back().payload, "online");

  ::kill(static_cast<pid_t>(run.monitor.processId()), SIGKILL);
  EXPECT_TRUE(waitFor([&] { return sub.on("incubator/status").back().payload == "offline"; }, 30000));
}

TEST(MqttBroker, MonitorTellsTheOutageWithTheReasonAndItsEnd) {
  MosquittoBroker broker;  // not started yet
  MonitorRun run(broker, broker.plainPort());
  // A time stamp in brackets, the address with its dots escaped, and a reason of at least one
  // character in parentheses, up to the end of the line.
  const QRegularExpression lost(
      QString(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Нет связи с брокером MQTT: 127\.0\.0\.1:%1 \(.+\)\n)")
          .arg(broker.plainPort()));
  ASSERT_TRUE(waitFor([&] { return lost.match(run.stderrText()).hasMatch(); }, 30000))
      << run.stderrText().toStdString();
  broker.start();
  ASSERT_TRUE(
      waitFor([&] { return run.stderrText().contains("] Связь с брокером MQTT восстановлена\n"); }, 30000))
      << run.stderrText().toStdString();
  // The monitor tried more than once may have failed each time, yet the outage is told a single
  // time, also after it has ended.
  EXPECT_EQ(run.stderrText().count("Нет связи с брокером MQTT"), 1);
}

}  // namespace
}  // namespace inc

namespace inc {
namespace {

// The window publishes what it receives; the broker's outage and its end show in the status bar.
TEST(MqttBroker, WindowTellsTheOutageInTheStatusBarAndPublishesOnceTheBrokerIsThere) {
  MosquittoBroker broker;  // not started yet
  gui::test::WindowRig rig;
  rig.writeIni("[Mqtt]\r\nHost=nowhere.invalid\r\nUsername=" + std::string(MosquittoBroker::kUser) +
               "\r\nPasswordFile=" + broker.path("password.txt").toStdString() + "\r\nClientId=window\r\n");
  rig.mqtt = "127.0.0.1:" + std::to_string(broker.plainPort());  // over the ini's Host
  rig.start();
  QLabel* status = rig.find<QLabel>("StatusBar1");
  const QString lost = QString("Нет связи с брокером MQTT: 127.0.0.1:%1").arg(broker.plainPort());
  ASSERT_TRUE(waitFor([&] { return status->text() == lost; }, 30000)) << status->text().toStdString();
  rig.receive(gui::test::exampleFrame());

  {
    broker.start();
    // Sets up a session under its own client id and leaves. The window may have published the
    // first frame before this subscription or after it, so the test does not rely on seeing that
    // one here.
    RecordingSubscriber once(broker, {"incubator/reading"}, "window-dashboard");
  }
  ASSERT_TRUE(waitFor([&] { return status->text() == "Связь с брокером MQTT восстановлена"; }, 30000))
      << status->text().toStdString();
  rig.receive(gui::test::exampleFrame());
  // The same client id as before: the broker hands over what it queued for the session, even if
  // the second frame was published before this connection.
  RecordingSubscriber sub(broker, {"incubator/reading"}, "window-dashboard");
  // Lines count from 0, so this is the second frame, received after the connection came back.
  const std::string want =
      test::readingMessageOfLine(rig.window->readingLog().line(1), &localUtcOffsetSeconds);
  EXPECT_TRUE(waitFor(
      [&] {
        const auto readings = sub.on("incubator/reading");
        // Looks at the last reading alone, so the first frame may stand before it or be absent.
        return !readings.empty() && readings.back().payload == want;
      },
      5000));
}

}  // namespace
}  // namespace inc
