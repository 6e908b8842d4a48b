#include "platform/mqtt_client.h"

#include "incubator_version.h"

#include <mosquitto.h>

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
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

#ifndef _WIN32
// A failed try is looked at again with a connection of the program's own to the broker's
// address: the codes libmosquitto gives the same failure differ between its versions (a refused
// connect over TLS is "TLS error" in one and "Connection refused" in another, a certificate
// refused "TLS error" or "Protocol error"); what the system and OpenSSL say does not.
constexpr auto kLookTimeout = std::chrono::seconds(3);

// A TCP connection to one of the host's addresses: its socket, or the system's reason why none
// could be made (refused, unreachable, no answer in time, no such host).
struct TcpLook {
  int fd = -1;
  std::string failure;
};

// The system's error of a non-blocking connect to `address`, given up when stopping (0: made).
int connectOnce(const addrinfo& address, int fd, const std::atomic<bool>& stopping) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  const auto until = std::chrono::steady_clock::now() + kLookTimeout;
  pollfd p{fd, POLLOUT, 0};
  while (!stopping && std::chrono::steady_clock::now() < until) {
    if (::poll(&p, 1, 100) != 1) continue;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
  }
  return ETIMEDOUT;
}

TcpLook connectTcp(const std::string& host, int port, const std::atomic<bool>& stopping) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
    return {-1, ::gai_strerror(rc)};
  TcpLook look{-1, "no address for the host"};
  // Every address in turn, as the library tries them: one that takes the connection is enough.
  for (const addrinfo* a = found; a != nullptr && look.fd < 0 && !stopping; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (const int error = connectOnce(*a, fd, stopping); error == 0) {
      look.fd = fd;
    } else {
      look.failure = std::strerror(error);
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return look;
}

// OpenSSL's verdict on the broker's certificate, checked as the program's connection checks it
// (signed by a CA of `caFile`, made out to `host`) over the connected socket `fd`, which it
// closes: X509_V_OK, an X509_V_ERR_… code, or -1 when the handshake failed before any verdict.
long certificateVerdict(int fd, const std::string& host, const std::string& caFile) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  timeval limit{static_cast<time_t>(kLookTimeout.count()), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  long verdict = -1;
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* ssl = context != nullptr ? SSL_new(context) : nullptr;
  if (ssl != nullptr && SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) == 1) {
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* checks = SSL_get0_param(ssl);
    in6_addr ip{};
    const bool literal =
        ::inet_pton(AF_INET, host.c_str(), &ip) == 1 || ::inet_pton(AF_INET6, host.c_str(), &ip) == 1;
    if (literal) {
      X509_VERIFY_PARAM_set1_ip_asc(checks, host.c_str());
    } else {
      X509_VERIFY_PARAM_set1_host(checks, host.c_str(), host.size());
      SSL_set_tlsext_host_name(ssl, host.c_str());
    }
    SSL_set_fd(ssl, fd);
    const bool shaken = SSL_connect(ssl) == 1;
    const long result = SSL_get_verify_result(ssl);
    if (shaken || result != X509_V_OK) verdict = result;
    if (shaken) SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  SSL_CTX_free(context);
  ::close(fd);
  return verdict;
}
#endif

}  // namespace

MqttConfig loadMqttConfig(const IniReader& ini, const std::optional<std::string>& mqttOption) {
  MqttConfig config = readMqttConfig(ini, QSysInfo::machineHostName().toStdString());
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
  brokerAnswered_ = false;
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

// Why a try or a connection failed. A try the broker never answered is told from what its
// address says to a connection of our own; otherwise, and when that finds nothing wrong, in the
// words of the TLS handshake as libmosquitto logged them, or of libmosquitto itself.
std::string MqttClient::failureReason(int rc) const {
  if (!brokerAnswered_) {
    if (auto seen = whatTheAddressSays()) return *seen;
  }
  if (hostNameMismatch_) return hostNameReason();
  if (certificateNotTrusted_) return notTrustedReason("certificate verify failed");
  if (!tlsError_.empty()) return "TLS handshake failed: " + tlsError_;
  return errorText(rc);
}

std::optional<std::string> MqttClient::whatTheAddressSays() const {
#ifdef _WIN32
  return std::nullopt;
#else
  const TcpLook tcp = connectTcp(config_.Host, config_.Port, stopping_);
  if (tcp.fd < 0) return stopping_ ? std::nullopt : std::optional<std::string>(tcp.failure);
  if (!config_.tls()) {
    ::close(tcp.fd);
    return std::nullopt;
  }
  const long verdict = certificateVerdict(tcp.fd, config_.Host, config_.CAFile);
  if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH)
    return hostNameReason();
  if (verdict > X509_V_OK) return notTrustedReason(X509_verify_cert_error_string(verdict));
  return std::nullopt;
#endif
}

std::string MqttClient::hostNameReason() const {
  return "the broker's certificate is not made out to the host name " + config_.Host +
         " (host name verification failed)";
}

std::string MqttClient::notTrustedReason(const std::string& verdict) const {
  return "the broker's certificate is not trusted: not signed by the CA of " + config_.CAFile +
         ", or expired (" + verdict + ")";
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
  c->brokerAnswered_ = true;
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
    const bool reading = entry->kind == OutboxEntry::Kind::Reading;
    if (!reading) {
      payload_.clear();
      appendAlarmJson(payload_, entry->alarm);
    }
    int mid = 0;
    if (!publish(reading ? topics_.reading : topics_.alarm, reading ? entry->payload : payload_, !reading,
                 &mid)) {
      outbox_.unhand(entry->serial);
      return;
    }
    outbox_.handed(entry->serial, mid);
  }
  if (outbox_.takeState(payload_)) publish(topics_.state, payload_, true, nullptr);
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
