#include "platform/mqtt_client.h"

#include "incubator_version.h"

#include <mosquitto.h>

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#ifndef _WIN32
#include <poll.h>
#include <sys/socket.h>
#endif

namespace inc::platform {
namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr int kLoopTimeoutMs = 50;  // how soon a queued reading goes out
constexpr auto kFlushAtExit = std::chrono::seconds(2);
// A broker host that does not answer at all (switched off, packets dropped) counts as an
// outage after this long, not after the system's own connect timeout of minutes.
constexpr auto kConnectTimeout = std::chrono::seconds(10);

void initLibraryOnce() {
  static const int initialised = mosquitto_lib_init();
  (void)initialised;
}

std::string errorText(int rc) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

QString qt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An error of a TCP connect, worth telling when the connection then fails.
bool isConnectError(int error) {
  return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == ETIMEDOUT ||
         error == ECONNRESET;
}

}  // namespace

MqttConfig loadMqttConfig(const std::filesystem::path& configFile,
                          const std::optional<std::string>& mqttOption) {
  MqttConfig config = readMqttConfig(IniReader(configFile), QSysInfo::machineHostName().toStdString());
  // The command line checked the option already; one that is no host leaves the file's.
  if (mqttOption) (void)applyMqttOption(config, *mqttOption);
  return config;
}

MqttClient::MqttClient(MqttConfig config, std::size_t outboxCapacity, std::int64_t dropNoticeIntervalMs,
                       QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      topics_(config_),
      outbox_(outboxCapacity),
      dropNotices_(dropNoticeIntervalMs) {
  payload_.reserve(1024);
  line_.reserve(256);
}

MqttClient::~MqttClient() { stop(); }

void MqttClient::start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void MqttClient::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(waitMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MqttClient::run() {
  if (const Status setUpDone = setUp(); !setUpDone) {
    if (auto text = notices_.failed(config_.brokerName())) emit brokerLost(qt(*text), qt(setUpDone.error()));
    if (mosq_ != nullptr) mosquitto_destroy(mosq_);
    mosq_ = nullptr;
    return;
  }
  while (!stopping_) {
    if (!socketUp_ && !tryConnect()) continue;
    if (!connected_) {
      if (auto failed = connectionAttemptFailed()) {
        connectionLost(*failed);
        continue;
      }
      if (std::chrono::steady_clock::now() - connectStarted_ > kConnectTimeout) {
        connectionLost(refusal_.empty() ? "no answer from the broker" : refusal_);
        continue;
      }
    }
    errno = 0;
    const int rc = mosquitto_loop(mosq_, kLoopTimeoutMs, 1);
    if (!connected_) {
      // A connect refused only now (a remote host) shows in the errno of the handshake's write.
      if (isConnectError(errno)) connectErrno_ = errno;
      tellDropped();
    }
    if (rc != MOSQ_ERR_SUCCESS) {
      connectionLost(refusal_.empty() ? failureReason(rc) : refusal_);
      continue;
    }
    if (connected_) pump();
  }
  finish();
  mosquitto_destroy(mosq_);
  mosq_ = nullptr;
}

Status MqttClient::setUp() {
  initLibraryOnce();
  mosq_ = mosquitto_new(config_.ClientId.empty() ? nullptr : config_.ClientId.c_str(), true, this);
  if (mosq_ == nullptr) return Failure{"cannot create the MQTT client"};
  mosquitto_connect_callback_set(mosq_, &MqttClient::onConnect);
  mosquitto_disconnect_callback_set(mosq_, &MqttClient::onDisconnect);
  mosquitto_publish_callback_set(mosq_, &MqttClient::onPublish);
  mosquitto_log_callback_set(mosq_, &MqttClient::onLog);
  mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_will_set(mosq_, topics_.status.c_str(), 7, "offline", 1, true);
  if (!config_.Username.empty()) {
    std::optional<std::string> password;
    if (!config_.PasswordFile.empty()) {
      auto read = readPasswordFile(config_.PasswordFile);
      if (!read) return Failure{read.error()};
      password = std::move(*read);
    }
    mosquitto_username_pw_set(mosq_, config_.Username.c_str(), password ? password->c_str() : nullptr);
  }
  if (config_.tls()) {
    int rc = mosquitto_tls_set(mosq_, config_.CAFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(mosq_, 1 /* verify the peer */, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq_, false);  // host name checked
    if (rc != MOSQ_ERR_SUCCESS)
      return Failure{"cannot use the CA file " + config_.CAFile + ": " + errorText(rc)};
  }
  return {};
}

bool MqttClient::tryConnect() {
  refusal_.clear();
  hostNameMismatch_ = certificateNotTrusted_ = false;
  tlsError_.clear();
  // Without waiting for the TCP connection (the loop completes it), so that stopping never
  // waits on a host that does not answer; only the host name lookup may take a moment.
  connectStarted_ = std::chrono::steady_clock::now();
  errno = 0;
  const int rc = mosquitto_connect_async(mosq_, config_.Host.c_str(), config_.Port, kKeepAliveSeconds);
  // Over TLS libmosquitto keeps the socket of a refused connect as if it were pending; the
  // system's error is kept here to tell it.
  connectErrno_ = isConnectError(errno) ? errno : 0;
  if (rc != MOSQ_ERR_SUCCESS) {
    connectionLost(failureReason(rc));
    return false;
  }
  socketUp_ = true;
  return true;
}

// The TCP connection of the try failed before the broker could answer (refused, unreachable).
// Without TLS libmosquitto tells it itself; over TLS it would wait on the dead socket until the
// answer's time ran out, and the operator would read "no answer" instead of the cause.
std::optional<std::string> MqttClient::connectionAttemptFailed() const {
#ifdef _WIN32
  return std::nullopt;
#else
  const int fd = mosquitto_socket(mosq_);
  if (fd < 0) return std::nullopt;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) != 1 || (p.revents & (POLLHUP | POLLERR)) == 0) return std::nullopt;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  // A socket that was connected once: the broker closed it, and the library tells why.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0) return std::nullopt;
  int error = 0;
  socklen_t errorLength = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error == 0) error = connectErrno_;
  if (error == 0) return std::string("the connection failed before the broker answered");
  return std::string(std::strerror(error));
#endif
}

// Why a try or a connection failed, in the words of libmosquitto, and for TLS in those of the
// handshake: a certificate nobody in CAFile signed, one made out to another host name.
std::string MqttClient::failureReason(int rc) const {
  if (rc == MOSQ_ERR_TLS) {
    if (hostNameMismatch_)
      return "the broker's certificate is not made out to the host name " + config_.Host +
             " (host name verification failed)";
    if (certificateNotTrusted_)
      return "the broker's certificate is not trusted: not signed by the CA of " + config_.CAFile +
             ", or expired (certificate verify failed)";
    if (!tlsError_.empty()) return "TLS handshake failed: " + tlsError_;
  }
  return errorText(rc);
}

void MqttClient::connectionLost(const std::string& reason) {
  // The library has closed the socket; the messages it holds unacknowledged it sends again
  // after the next connection.
  socketUp_ = false;
  connected_ = false;
  if (auto text = notices_.failed(config_.brokerName())) emit brokerLost(qt(*text), qt(reason));
  waitBeforeRetry();
}

void MqttClient::waitBeforeRetry() {
  // In slices, so that readings dropped meanwhile are told when it happens.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(backoff_.nextDelayMs());
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    tellDropped();
    std::unique_lock lock(waitMutex_);
    wake_.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::seconds(1)),
                     [this] { return stopping_.load(); });
  }
}

void MqttClient::tellDropped() {
  if (auto text = dropNotices_.dropped(outbox_.takeDropped(), steadyMs())) emit readingsDropped(qt(*text));
}

void MqttClient::onConnect(mosquitto*, void* self, int rc) {
  auto* c = static_cast<MqttClient*>(self);
  if (rc != 0) {
    c->refusal_ = mosquitto_connack_string(rc);
    return;  // the broker closes the connection; the loop tells it
  }
  c->connected_ = true;
  c->backoff_.reset();
  if (auto text = c->notices_.connected()) emit c->brokerBack(qt(*text));
  // The last drops of the outage count in its total, told now rather than as a count so far.
  (void)c->dropNotices_.dropped(c->outbox_.takeDropped(), steadyMs());
  if (auto total = c->dropNotices_.connected()) emit c->readingsDropped(qt(*total));
  c->publishAtConnect();
}

void MqttClient::onDisconnect(mosquitto*, void* self, int /*rc*/) {
  static_cast<MqttClient*>(self)->connected_ = false;
}

// What libmosquitto logs as errors holds the only word on why a TLS handshake failed: OpenSSL's
// verdict, and the library's own check of the host name.
void MqttClient::onLog(mosquitto*, void* self, int level, const char* text) {
  if (level != MOSQ_LOG_ERR || text == nullptr) return;
  auto* c = static_cast<MqttClient*>(self);
  const std::string_view line(text);
  if (line.find("host name verification failed") != std::string_view::npos) c->hostNameMismatch_ = true;
  if (line.find("certificate verify failed") != std::string_view::npos) c->certificateNotTrusted_ = true;
  if (line.starts_with("OpenSSL Error")) c->tlsError_.assign(line);
}

void MqttClient::onPublish(mosquitto*, void* self, int mid) {
  auto* c = static_cast<MqttClient*>(self);
  c->outbox_.acknowledged(mid);
  if (mid == c->offlineMid_) c->offlineAcknowledged_ = true;
}

bool MqttClient::publish(const std::string& topic, const std::string& payload, bool retain, int* mid) {
  return mosquitto_publish(mosq_, mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                           retain) == MOSQ_ERR_SUCCESS;
}

void MqttClient::publishAtConnect() {
  publish(topics_.status, "online", true, nullptr);
  if (config_.Discovery) {
    for (const DiscoveryMessage& m : discoveryMessages(config_, topics_, INCUBATOR_VERSION))
      publish(m.topic, m.payload, true, nullptr);
  }
  outbox_.connectionStarted();
}

void MqttClient::pump() {
  tellDropped();
  while (auto entry = outbox_.handNext()) {
    payload_.clear();
    const bool reading = entry->kind == OutboxEntry::Kind::Reading;
    if (reading) appendReadingJson(payload_, entry->line, &localUtcOffsetSeconds);
    else appendAlarmJson(payload_, entry->alarm);
    int mid = 0;
    if (!publish(reading ? topics_.reading : topics_.alarm, payload_, !reading, &mid)) {
      outbox_.unhand(entry->serial);
      return;
    }
    outbox_.handed(entry->serial, mid);
  }
  if (outbox_.takeState(line_)) {
    payload_.clear();
    appendReadingJson(payload_, line_, &localUtcOffsetSeconds);
    publish(topics_.state, payload_, true, nullptr);
  }
  if (auto flags = outbox_.takeAlarmAtConnect()) {
    payload_.clear();
    appendAlarmJson(payload_, *flags);
    publish(topics_.alarm, payload_, true, nullptr);
  }
  if (auto params = outbox_.takeParams()) publish(topics_.params, *params, true, nullptr);
}

void MqttClient::finish() {
  if (!connected_) return;
  // What is queued still goes out while the broker takes it, then the clean "offline".
  const auto deadline = std::chrono::steady_clock::now() + kFlushAtExit;
  while (connected_ && outbox_.size() > 0 && std::chrono::steady_clock::now() < deadline) {
    pump();
    if (mosquitto_loop(mosq_, kLoopTimeoutMs, 1) != MOSQ_ERR_SUCCESS) return;
  }
  offlineAcknowledged_ = false;
  if (!publish(topics_.status, "offline", true, &offlineMid_)) return;
  const auto offlineDeadline = std::chrono::steady_clock::now() + kFlushAtExit;
  while (connected_ && !offlineAcknowledged_ && std::chrono::steady_clock::now() < offlineDeadline) {
    if (mosquitto_loop(mosq_, kLoopTimeoutMs, 1) != MOSQ_ERR_SUCCESS) return;
  }
  mosquitto_disconnect(mosq_);
  mosquitto_loop(mosq_, kLoopTimeoutMs, 1);
}

}  // namespace inc::platform
