#include "platform/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <microhttpd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/http/http_requests.h"
#include "core/http/metrics.h"
#include "incubator_version.h"
#include "platform/gzip.h"

// Debian 12's libmicrohttpd; nothing newer than it is used, so Debian 13's 1.0 builds it too.
static_assert(MHD_VERSION >= 0x00097500, "the dashboard's server needs libmicrohttpd 0.9.75 or newer");

namespace inc::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A connection is closed after this many requests; its last answer says so.
constexpr std::size_t kRequestsPerConnection = 1000;
// How often a waiting event stream looks whether its client is still there.
constexpr int kClientCheckMs = 500;
// Connections beyond the limit still get their 503, up to this many more; past that they are
// closed unanswered, so a flood cannot make threads without end.
constexpr std::size_t kAnsweredBeyondLimit = 16;
// How often the heads still coming are looked at for their deadlines.
constexpr milliseconds kWatchTick{100};
// Smaller bodies go as they are: compressing them saves less than it costs a small board.
constexpr std::size_t kGzipAbove = 1024;
// The library's memory for one connection: a head, the answer's head and a block of an event
// stream, with room to spare (the first head is at most 8 KiB before the library sees it).
constexpr std::size_t kConnectionMemory = 32 * 1024;

bool clientWentAway(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

unsigned wholeSeconds(milliseconds ms) {
  return static_cast<unsigned>(std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(ms).count()));
}

void setIntOption(int fd, int level, int name, int value) { ::setsockopt(fd, level, name, &value, sizeof value); }

// An answer the front gives itself, before the library has the connection.
std::string rawResponse(int status, const char* reason) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A listening socket on `host`:`port` (0: the system chooses), only SO_REUSEADDR: SO_REUSEPORT
// would let a second program share the port silently instead of being told it is in use.
Result<int> listenOn(const std::string& host, int port, int backlog) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
    return Failure{"no such address"};
  int error = 0;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    setIntOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
      error = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return Failure{std::strerror(error)};
  return fd;
}

int localPort(int fd) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return 0;
}

// When the kernel last received data on a socket (TCP_INFO), as a time of the steady clock.
std::optional<Clock::time_point> lastDataReceived(int fd, Clock::time_point now) {
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return std::nullopt;
  return now - milliseconds(info.tcpi_last_data_recv);
}

// One client's connection from its accepting to its closing, with what its next request head's
// deadlines need.
struct Connection {
  int fd = -1;
  sockaddr_storage address{};
  socklen_t addressLength = 0;
  bool beyondLimit = false;  // answered 503
  std::size_t requests = 0;
  bool waitingForHead = true;
  Clock::time_point readyAt;  // accepted, or its previous answer done
  std::optional<Clock::time_point> firstByteAt;
  Clock::time_point lastByteAt;
  std::size_t peeked = 0;  // bytes of the first head seen so far (the front's)
  bool clientDoneSending = false;  // the client shut its side: no more of the head will come

  // A head not begun within the idle time, stalled for it, or not complete within the head time.
  bool overdue(Clock::time_point now, const HttpServerOptions& o) const {
    if (!firstByteAt) return now - readyAt >= o.idleTimeout;
    return now - *firstByteAt >= o.headTimeout || now - lastByteAt >= o.idleTimeout;
  }
  void readyForHead(Clock::time_point now) {
    waitingForHead = true;
    readyAt = now;
    firstByteAt.reset();
  }
  void bytesCame(Clock::time_point at) {
    if (!firstByteAt) firstByteAt = at;
    lastByteAt = at;
  }
};

// One request as the library hands it over across its calls.
struct RequestState {
  std::string target;  // as sent, before any decoding
  bool headSeen = false;
};

// What one request is answered, before it is put in the library's terms.
struct Answer {
  int status = 200;
  std::string contentType;
  std::string body;
  const std::string* sharedBody = nullptr;  // instead of `body`: held by the server
  const std::string* sharedGzip = nullptr;  // that body compressed
  std::vector<std::pair<const char*, std::string>> headers;
  bool eventStream = false;
  bool close = false;
};

Answer textAnswer(int status, const char* body) {
  Answer a;
  a.status = status;
  a.contentType = "text/plain; charset=utf-8";
  a.body = body;
  return a;
}

std::string connectionValue(MHD_Connection* c, MHD_ValueKind kind, const char* key) {
  const char* v = MHD_lookup_connection_value(c, kind, key);
  return v ? v : "";
}

// A parameter of the query as the library decoded it; nullopt when it was not sent.
std::optional<std::string_view> queryArgument(MHD_Connection* c, std::string_view name) {
  const char* v = nullptr;
  if (MHD_lookup_connection_value_n(c, MHD_GET_ARGUMENT_KIND, name.data(), name.size(), &v, nullptr) != MHD_YES)
    return std::nullopt;
  return std::string_view(v ? v : "");
}

}  // namespace

class HttpServer::Impl {
 public:
  Impl(DashboardHub& hub, DashboardHistory& history, const std::string& page, const HttpServerOptions& options)
      : hub_(hub), history_(history), page_(page), pageGzip_(gzipCompress(page).value_or(std::string())), options_(options) {}
  ~Impl() { stop(); }

  Status start(ListenAddress& bound) {
    auto listening = listenOn(bound.host, bound.port, options_.listenBacklog);
    if (!listening) return Failure{listening.error()};
    listenFd_ = *listening;
    bound.port = localPort(listenFd_);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    daemon_ = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_NO_LISTEN_SOCKET |
            MHD_USE_ITC | MHD_USE_SUPPRESS_DATE_NO_CLOCK,
        0, nullptr, nullptr, &Impl::onRequest, this,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options_.maxClients + kAnsweredBeyondLimit),
        MHD_OPTION_CONNECTION_TIMEOUT, wholeSeconds(options_.idleTimeout),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::onRequestLine, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::onRequestDone, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, this,
        MHD_OPTION_END);
    if (!daemon_ || wakeFd_ < 0) {
      stop();
      return Failure{"the HTTP library did not start"};
    }
    front_ = std::thread([this] { runFront(); });
    return {};
  }

  // Ends every stream and connection now, and joins the threads.
  void stop() {
    if (front_.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
      front_.join();
    }
    hub_.closeStreams();
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    for (int* fd : {&listenFd_, &wakeFd_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

 private:
  // ---- the front: accepting, and the first head of each connection ----

  void runFront() {
    for (;;) {
      std::vector<pollfd> polled{{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
      // POLLRDHUP: a client that shut its side with half a head sent is seen at once; its
      // socket stays readable from then on and would otherwise wake the front without end.
      for (const auto& c : gathering_) polled.push_back({c->fd, POLLIN | POLLRDHUP, 0});
      if (::poll(polled.data(), polled.size(), static_cast<int>(kWatchTick.count())) < 0 && errno != EINTR) break;
      if (polled[0].revents) break;
      const auto now = Clock::now();
      if (polled[1].revents) acceptAll(now);
      for (std::size_t i = 2; i < polled.size(); ++i)
        if (polled[i].revents) readFirstHead(*gathering_[i - 2], polled[i].revents, now);
      std::erase_if(gathering_, [&](std::unique_ptr<Connection>& c) { return settleGathered(c, now); });
      watchKeptAlive(now);
    }
    for (auto& c : gathering_) closeGathered(*c);
    gathering_.clear();
  }

  void acceptAll(Clock::time_point now) {
    for (;;) {
      auto c = std::make_unique<Connection>();
      c->addressLength = sizeof c->address;
      c->fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&c->address), &c->addressLength,
                        SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c->fd < 0) return;
      if (!admit(*c)) {
        ::close(c->fd);
        continue;
      }
      c->readyForHead(now);
      gathering_.push_back(std::move(c));
    }
  }

  // Looks at what came without taking it: the library reads the same bytes once it has the
  // connection. The socket wakes the front again only when more than these bytes are there.
  void readFirstHead(Connection& c, short revents, Clock::time_point now) {
    std::string seen(options_.maxHeadBytes + 1, '\0');
    const ssize_t n = ::recv(c.fd, seen.data(), seen.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      c.peeked = 0;
      c.waitingForHead = false;  // gone: closed when settled
      return;
    }
    if (static_cast<std::size_t>(n) > c.peeked) c.bytesCame(now);
    c.peeked = static_cast<std::size_t>(n);
    if (revents & (POLLRDHUP | POLLHUP | POLLERR)) c.clientDoneSending = true;
    seen.resize(c.peeked);
    setIntOption(c.fd, SOL_SOCKET, SO_RCVLOWAT, static_cast<int>(c.peeked + 1));
  }

  // Whether the connection leaves the front: handed to the library, refused or closed.
  bool settleGathered(std::unique_ptr<Connection>& c, Clock::time_point now) {
    if (!c->waitingForHead) {
      closeGathered(*c);
      return true;
    }
    if (c->peeked > 0) {
      std::string seen(c->peeked, '\0');
      const ssize_t n = ::recv(c->fd, seen.data(), seen.size(), MSG_PEEK | MSG_DONTWAIT);
      seen.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      switch (scanRequestHead(seen, options_.maxHeadBytes).state) {
        case HeadState::Complete:
          handOver(std::move(c));
          return true;
        case HeadState::Malformed:
          refuse(*c, rawResponse(400, "Bad Request"));
          return true;
        case HeadState::TooLarge:
          refuse(*c, rawResponse(431, "Request Header Fields Too Large"));
          return true;
        case HeadState::Incomplete:
          break;
      }
    }
    if (!c->clientDoneSending && !c->overdue(now, options_)) return false;
    closeGathered(*c);
    return true;
  }

  void refuse(Connection& c, const std::string& answer) {
    // What the client sent is taken first, so that the close is a plain one that lets the
    // answer arrive rather than a reset.
    char sink[4096];
    for (int i = 0; i < 64 && ::recv(c.fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    [[maybe_unused]] const auto n = ::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(c.fd, SHUT_WR);
    closeGathered(c);
  }

  void closeGathered(Connection& c) {
    ::close(c.fd);
    release(c);
  }

  void handOver(std::unique_ptr<Connection> c) {
    setIntOption(c->fd, SOL_SOCKET, SO_RCVLOWAT, 1);
    // Small answers and events go out at once, not after the delayed ACK.
    setIntOption(c->fd, IPPROTO_TCP, TCP_NODELAY, 1);
    c->waitingForHead = false;  // complete: the library answers it at once
    const int fd = c->fd;
    const auto* address = reinterpret_cast<const sockaddr*>(&c->address);
    const socklen_t length = c->addressLength;
    {
      std::lock_guard lock(mutex_);
      handingOver_[fd] = std::move(c);
    }
    // The library closes the socket itself when it cannot take it.
    if (MHD_add_connection(daemon_, fd, address, length) == MHD_YES) return;
    std::lock_guard lock(mutex_);
    if (auto it = handingOver_.find(fd); it != handingOver_.end()) {
      releaseLocked(*it->second);
      handingOver_.erase(it);
    }
  }

  // The kept-alive connections' next heads: the library only notices silence in whole seconds
  // and not at all a head that trickles, so the kernel's word on when data last came is used.
  void watchKeptAlive(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (auto& [connection, c] : live_) {
      if (!c->waitingForHead) continue;
      const auto lastData = lastDataReceived(c->fd, now);
      if (lastData && *lastData > c->readyAt + milliseconds(2)) c->bytesCame(*lastData);
      // The library sees the end of the stream and lets the connection go.
      if (c->overdue(now, options_)) ::shutdown(c->fd, SHUT_RDWR);
    }
  }

  // ---- the count of clients ----

  bool admit(Connection& c) {
    std::lock_guard lock(mutex_);
    if (connections_ >= options_.maxClients + kAnsweredBeyondLimit) return false;
    ++connections_;
    c.beyondLimit = served_ >= options_.maxClients;
    if (!c.beyondLimit) ++served_;
    return true;
  }
  void release(const Connection& c) {
    std::lock_guard lock(mutex_);
    releaseLocked(c);
  }
  void releaseLocked(const Connection& c) {
    --connections_;
    if (!c.beyondLimit) --served_;
  }

  // ---- the library's calls ----

  static void onConnection(void* self, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
    auto& impl = *static_cast<Impl*>(self);
    std::lock_guard lock(impl.mutex_);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      const auto it = info ? impl.handingOver_.find(info->connect_fd) : impl.handingOver_.end();
      if (it == impl.handingOver_.end()) return;
      *socketContext = it->second.get();
      impl.live_[connection] = std::move(it->second);
      impl.handingOver_.erase(it);
    } else if (auto it = impl.live_.find(connection); it != impl.live_.end()) {
      impl.releaseLocked(*it->second);
      impl.live_.erase(it);
    }
  }

  Connection* connectionOf(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
  }

  static void* onRequestLine(void*, const char* uri, MHD_Connection*) { return new RequestState{uri ? uri : ""}; }

  static void onRequestDone(void* self, MHD_Connection* connection, void** requestContext,
                            MHD_RequestTerminationCode) {
    delete static_cast<RequestState*>(*requestContext);
    *requestContext = nullptr;
    auto& impl = *static_cast<Impl*>(self);
    std::lock_guard lock(impl.mutex_);
    if (Connection* c = impl.connectionOf(connection)) c->readyForHead(Clock::now());
  }

  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char*, std::size_t* uploadSize, void** requestContext) {
    auto& impl = *static_cast<Impl*>(self);
    auto* request = static_cast<RequestState*>(*requestContext);
    if (!request) return MHD_NO;
    // The first call has the head only; answering in a later one keeps the connection alive.
    if (!request->headSeen) {
      request->headSeen = true;
      std::lock_guard lock(impl.mutex_);
      if (Connection* c = impl.connectionOf(connection)) {
        c->waitingForHead = false;
        ++c->requests;
      }
      return MHD_YES;
    }
    // A body is read and thrown away; the answer comes after it and ends the connection.
    if (*uploadSize != 0) {
      *uploadSize = 0;
      return MHD_YES;
    }
    return impl.queue(connection, impl.answer(connection, url, method, request->target));
  }

  Answer answer(MHD_Connection* connection, std::string_view path, std::string_view method,
                const std::string& target) {
    Connection* c = nullptr;
    {
      std::lock_guard lock(mutex_);
      c = connectionOf(connection);
    }
    const auto* head = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (head && head->header_size > options_.maxHeadBytes) {
      Answer a;
      a.status = 431;
      a.close = true;
      return a;
    }
    Answer a = routeAnswer(connection, path, method, target, c && c->beyondLimit);
    a.headers.insert(a.headers.begin(), {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
    if (!c || c->beyondLimit || !isReadOnlyMethod(method) || c->requests >= kRequestsPerConnection) a.close = true;
    return a;
  }

  Answer routeAnswer(MHD_Connection* connection, std::string_view path, std::string_view method,
                     const std::string& target, bool beyondLimit) {
    if (beyondLimit) {
      Answer a = textAnswer(503, "Слишком много подключений\n");
      a.headers.push_back({"Retry-After", "5"});
      return a;
    }
    if (!isReadOnlyMethod(method)) {
      Answer a = textAnswer(405, "Только GET и HEAD\n");
      a.headers.push_back({"Allow", "GET, HEAD"});
      return a;
    }
    if (options_.password &&
        !basicAuthorizationMatches(connectionValue(connection, MHD_HEADER_KIND, "Authorization"),
                                   *options_.password)) {
      Answer a = textAnswer(401, "Нужен пароль\n");
      a.headers.push_back({"WWW-Authenticate", "Basic realm=\"incubator\""});
      return a;
    }
    const DashboardRoute route = target.find("..") != std::string::npos ? DashboardRoute::NotFound
                                                                        : dashboardRoute(path);
    Answer a;
    switch (route) {
      case DashboardRoute::Page:
        a.contentType = "text/html; charset=utf-8";
        a.sharedBody = &page_;
        a.sharedGzip = pageGzip_.empty() ? nullptr : &pageGzip_;
        a.headers.push_back({"Content-Security-Policy",
                             "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                             "connect-src 'self'; img-src 'self' data:"});
        return a;
      case DashboardRoute::State:
        a.contentType = "application/json";
        a.body = hub_.stateJson();
        return a;
      case DashboardRoute::Readings: {
        const char* last = nullptr;
        const bool asked = MHD_lookup_connection_value_n(connection, MHD_GET_ARGUMENT_KIND, "last", 4, &last,
                                                         nullptr) == MHD_YES;
        const auto count = readingsAsked(asked ? std::optional<std::string_view>(last ? last : "") : std::nullopt);
        if (!count) return textAnswer(400, "last: целое число от 0 до 100000\n");
        a.contentType = "application/json";
        a.body = hub_.readingsJson(*count);
        return a;
      }
      case DashboardRoute::History: {
        auto json = history_.historyJson(queryArgument(connection, "from"), queryArgument(connection, "to"),
                                         queryArgument(connection, "points"));
        if (!json) return textAnswer(400, json.error().c_str());
        a.contentType = "application/json";
        a.body = std::move(*json);
        return a;
      }
      case DashboardRoute::Days:
        a.contentType = "application/json";
        a.body = history_.daysJson();
        return a;
      case DashboardRoute::DayFile: {
        auto day = history_.dayDownload(path.substr(kDaysPrefix.size()));
        if (!day) break;
        a.contentType = std::move(day->contentType);
        a.body = std::move(day->body);
        a.headers.push_back({"Content-Disposition", "attachment; filename=\"" + day->fileName + "\""});
        return a;
      }
      case DashboardRoute::Events:
        a.contentType = "text/event-stream";
        a.headers.push_back({"X-Accel-Buffering", "no"});  // a reverse proxy passes events on at once
        a.eventStream = method == "GET";
        return a;
      case DashboardRoute::Metrics:
        a.contentType = std::string(kMetricsContentType);
        hub_.metrics().appendText(a.body, INCUBATOR_VERSION);
        return a;
      case DashboardRoute::NotFound:
        break;
    }
    return textAnswer(404, "Не найдено\n");
  }

  MHD_Result queue(MHD_Connection* connection, Answer a) {
    MHD_Response* response = a.eventStream ? eventStreamResponse(connection) : bodyResponse(connection, a);
    if (!response) return MHD_NO;
    if (!a.contentType.empty()) MHD_add_response_header(response, "Content-Type", a.contentType.c_str());
    for (const auto& [name, value] : a.headers) MHD_add_response_header(response, name, value.c_str());
    // The library ends the connection after an answer that says so.
    if (a.close) MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(a.status), response);
    MHD_destroy_response(response);
    return queued;
  }

  // gzip only above 1 KiB and for a client that takes it; never another coding.
  MHD_Response* bodyResponse(MHD_Connection* connection, Answer& a) {
    const std::string& body = a.sharedBody ? *a.sharedBody : a.body;
    const std::string* sent = &body;
    std::string compressed;
    if (body.size() > kGzipAbove) {
      a.headers.push_back({"Vary", "Accept-Encoding"});
      if (acceptsGzip(connectionValue(connection, MHD_HEADER_KIND, "Accept-Encoding"))) {
        if (a.sharedGzip) {
          sent = a.sharedGzip;
        } else if (auto z = gzipCompress(body)) {
          compressed = std::move(*z);
          sent = &compressed;
        }
        if (sent != &body) a.headers.push_back({"Content-Encoding", "gzip"});
      }
    }
    return MHD_create_response_from_buffer(sent->size(), const_cast<char*>(sent->data()), MHD_RESPMEM_MUST_COPY);
  }

  // ---- the event stream ----

  struct EventStream {
    Impl* impl;
    std::shared_ptr<DashboardHub::Stream> stream;
    int fd;
    std::string pending;
    bool started = false;
  };

  MHD_Response* eventStreamResponse(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    auto* s = new EventStream{this, hub_.subscribe(), info ? info->connect_fd : -1, {}, false};
    // A stream is quiet up to the comment interval: the library's idle limit must not end it.
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                              wholeSeconds(options_.commentInterval + options_.idleTimeout));
    MHD_Response* response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &Impl::readEvents, s, &Impl::endEvents);
    if (!response) endEvents(s);
    return response;
  }

  // Blocks on this connection's own thread until there is something to send.
  static ssize_t readEvents(void* cls, std::uint64_t, char* buffer, std::size_t max) {
    auto& s = *static_cast<EventStream*>(cls);
    if (s.pending.empty()) {
      if (!s.started) {
        // At once, so the client knows the stream is open before anything happens.
        s.started = true;
        s.pending = "retry: 3000\n: connected\n\n";
      } else if (!s.impl->waitForEvents(*s.stream, s.pending, s.fd)) {
        return static_cast<ssize_t>(MHD_CONTENT_READER_END_WITH_ERROR);
      }
    }
    const std::size_t n = std::min(max, s.pending.size());
    std::memcpy(buffer, s.pending.data(), n);
    s.pending.erase(0, n);
    return static_cast<ssize_t>(n);
  }

  static void endEvents(void* cls) {
    auto* s = static_cast<EventStream*>(cls);
    s->impl->hub_.unsubscribe(s->stream);
    delete s;
  }

  // Events for the stream, or a comment when none came for the comment interval; false when
  // the stream is over (dropped, the server stopping, the client gone).
  bool waitForEvents(DashboardHub::Stream& stream, std::string& out, int fd) {
    const auto commentDue = Clock::now() + options_.commentInterval;
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(commentDue - Clock::now());
      if (!hub_.next(stream, out, std::clamp(left, milliseconds(0), milliseconds(kClientCheckMs)))) return false;
      if (!out.empty()) return true;
      if (fd >= 0 && clientWentAway(fd)) return false;
      if (Clock::now() >= commentDue) {
        out = ": keep-alive\n\n";
        return true;
      }
    }
  }

  DashboardHub& hub_;
  DashboardHistory& history_;
  const std::string& page_;
  const std::string pageGzip_;
  const HttpServerOptions& options_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  MHD_Daemon* daemon_ = nullptr;
  std::thread front_;
  std::vector<std::unique_ptr<Connection>> gathering_;  // the front's own
  std::mutex mutex_;                                    // the rest, shared with the library's threads
  std::unordered_map<int, std::unique_ptr<Connection>> handingOver_;
  std::unordered_map<MHD_Connection*, std::unique_ptr<Connection>> live_;
  std::size_t connections_ = 0;
  std::size_t served_ = 0;
};

HttpServer::HttpServer(DashboardHub& hub, std::string page, HttpServerOptions options, DashboardHistory* history)
    : hub_(hub),
      ownHistory_(history ? nullptr : std::make_unique<DashboardHistory>(hub, HistorySources{})),
      history_(history ? *history : *ownHistory_),
      page_(std::move(page)),
      options_(std::move(options)),
      bound_(options_.listen) {}

HttpServer::~HttpServer() { stop(); }

Status HttpServer::start() {
  if (impl_) return {};
  auto impl = std::make_unique<Impl>(hub_, history_, page_, options_);
  ListenAddress bound = options_.listen;
  if (Status started = impl->start(bound); !started) return started;
  bound_ = bound;
  impl_ = std::move(impl);
  return {};
}

void HttpServer::stop() {
  if (impl_) impl_->stop();
}

}  // namespace inc::platform
