#pragma once
// Publishing to an MQTT broker over libmosquitto. The network runs on a thread of its own: the
// program only hands readings and alarm changes to the outbox, which never waits on the network.
// The thread connects (TLS when a CA file is set), publishes what the outbox holds with QoS 1,
// tries again after 1 s, 2 s, … up to 30 s while the broker cannot be reached, and tells an
// outage once and its end.
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/mqtt/mqtt_config.h"
#include "core/mqtt/mqtt_outbox.h"
#include "core/mqtt/mqtt_payloads.h"

struct mosquitto;

namespace inc::platform {

// The "Mqtt" section of the configuration file with `--mqtt HOST[:PORT]` over it (checked when
// the command line was read); the default client id takes this computer's host name.
MqttConfig loadMqttConfig(const IniReader& ini, const std::optional<std::string>& mqttOption);

class MqttClient final : public QObject {
  Q_OBJECT

 public:
  explicit MqttClient(MqttConfig config, std::size_t outboxCapacity = MqttOutbox::kCapacity,
                      std::int64_t dropNoticeIntervalMs = DropNotices::kIntervalMs,
                      QObject* parent = nullptr);
  // Stops as stop() does.
  ~MqttClient() override;

  MqttOutbox& outbox() { return outbox_; }
  const MqttConfig& config() const { return config_; }

  // Starts the network thread.
  void start();
  // A clean end: what is queued goes out while the broker takes it (at most about 2 s), then
  // the status "offline", then the connection is closed and the thread joined.
  void stop();

 signals:
  // Emitted on the network thread; connect with the default (queued) connection.
  // The outage, once: the operator's text and the reason the connection failed.
  void brokerLost(const QString& text, const QString& reason);
  // Its end: "Связь с брокером MQTT восстановлена".
  void brokerBack(const QString& text);
  // The outbox is full and its oldest readings go unpublished: the operator's text, when the
  // first goes, with the count so far at most once a minute while it grows, and with the
  // outage's total when the connection is back.
  void readingsDropped(const QString& text);

 private:
  void run();
  Status setUp();
  bool tryConnect();
  std::optional<std::string> connectionAttemptFailed() const;
  std::string failureReason(int rc) const;
  std::optional<std::string> whatTheAddressSays() const;
  std::string hostNameReason() const;
  std::string notTrustedReason(const std::string& verdict) const;
  void connectionLost(const std::string& reason);
  void waitBeforeRetry();
  void pump();
  bool publish(const std::string& topic, const std::string& payload, bool retain, int* mid);
  void publishAtConnect();
  void finish();
  void tellDropped();

  static void onConnect(mosquitto*, void* self, int rc);
  static void onDisconnect(mosquitto*, void* self, int rc);
  static void onPublish(mosquitto*, void* self, int mid);
  static void onLog(mosquitto*, void* self, int level, const char* text);

  MqttConfig config_;
  MqttTopics topics_;
  MqttOutbox outbox_;
  ReconnectBackoff backoff_;
  BrokerNotices notices_;
  mosquitto* mosq_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex waitMutex_;
  std::condition_variable wake_;
  bool socketUp_ = false;  // network thread only
  std::chrono::steady_clock::time_point connectStarted_;
  bool connected_ = false;  // CONNACK accepted; network thread only
  int offlineMid_ = -1;     // the clean "offline" at the end, and whether it was acknowledged
  bool offlineAcknowledged_ = false;
  DropNotices dropNotices_;      // network thread only
  std::string refusal_;          // why the broker refused the last connection
  bool brokerAnswered_ = false;  // the last try got the broker's answer (accepted or refused)
  // What libmosquitto and OpenSSL said of the last try's TLS handshake, and the error of its
  // TCP connect as the system gave it (0: none).
  bool hostNameMismatch_ = false, certificateNotTrusted_ = false;
  std::string tlsError_;
  int connectErrno_ = 0;
  std::string payload_;  // reused for every message
};

}  // namespace inc::platform
