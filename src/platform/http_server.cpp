#include "platform/http_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/http/http_requests.h"

namespace inc::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Set for the whole life of a connection: whether it is beyond the client limit (it is answered
// 503), and its socket, which an event stream watches for the client's going away.
thread_local bool tlBeyondLimit = false;
thread_local int tlSocket = -1;

int pollFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
  } while (rc < 0 && errno == EINTR);
  if (rc > 0 && (p.revents & (POLLERR | POLLNVAL))) return -1;
  return rc;
}

// The client closed its side: a stream that waits for events would not notice until its next
// write, and its place among the clients would stay taken until then.
bool clientWentAway(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void addressOf(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// One connection's socket as the library reads and writes it. The request line and headers are
// gathered here first, so that their size and the client's silence are judged before the
// library parses anything; the library then reads them from this buffer.
class ConnectionStream final : public httplib::Stream {
 public:
  enum class Head { Complete, Closed, Silent, TooLarge };

  ConnectionStream(int fd, const HttpServerOptions& o) : fd_(fd), options_(o) {}

  // Reads until the blank line that ends a request's head.
  Head readHead() {
    buffer_.erase(0, pos_);
    pos_ = 0;
    for (;;) {
      const auto end = headEnd();
      if (end != std::string::npos) return end > options_.maxHeadBytes ? Head::TooLarge : Head::Complete;
      if (buffer_.size() > options_.maxHeadBytes) return Head::TooLarge;
      const int ready = pollFor(fd_, POLLIN, options_.idleTimeout);
      if (ready == 0) return Head::Silent;
      if (ready < 0) return Head::Closed;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return Head::Closed;
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // The method word of the head just read.
  std::string_view method() const {
    const std::string_view head(buffer_);
    return head.substr(pos_, head.find(' ', pos_) - pos_);
  }
  bool writeAll(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = write(text.data(), text.size());
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool is_readable() const override { return pos_ < buffer_.size() || pollFor(fd_, POLLIN, options_.idleTimeout) > 0; }
  bool is_writable() const override { return pollFor(fd_, POLLOUT, options_.writeTimeout) > 0; }
  ssize_t read(char* ptr, size_t size) override {
    if (pos_ < buffer_.size()) {
      const std::size_t n = std::min(size, buffer_.size() - pos_);
      std::memcpy(ptr, buffer_.data() + pos_, n);
      pos_ += n;
      return static_cast<ssize_t>(n);
    }
    if (pollFor(fd_, POLLIN, options_.idleTimeout) <= 0) return -1;
    return ::recv(fd_, ptr, size, 0);
  }
  // Never more than the write timeout in one wait: a client that does not read is let go.
  ssize_t write(const char* ptr, size_t size) override {
    if (pollFor(fd_, POLLOUT, options_.writeTimeout) <= 0) return -1;
    return ::send(fd_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) addressOf(a, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) addressOf(a, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  std::size_t headEnd() const {
    const auto crlf = buffer_.find("\r\n\r\n", pos_);
    const auto lf = buffer_.find("\n\n", pos_);
    if (crlf == std::string::npos) return lf == std::string::npos ? lf : lf + 2;
    return (lf != std::string::npos && lf < crlf) ? lf + 2 : crlf + 4;
  }

  int fd_;
  const HttpServerOptions& options_;
  std::string buffer_;
  std::size_t pos_ = 0;
};

// A thread for every connection: a stream held open for hours must not keep another client
// waiting for a pooled thread. Finished threads are joined as new ones come.
class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    joinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([fn = std::move(fn), done] {
                          fn();
                          *done = true;
                        }),
                        done});
  }
  void shutdown() override {
    std::lock_guard lock(mutex_);
    for (auto& t : threads_) t.thread.join();
    threads_.clear();
  }

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void joinFinished() {
    std::erase_if(threads_, [](Running& t) {
      if (!*t.done) return false;
      t.thread.join();
      return true;
    });
  }
  std::mutex mutex_;
  std::vector<Running> threads_;
};

std::string rawResponse(int status, const char* reason, const char* extraHeaders = "") {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  text += extraHeaders;
  text += "Content-Length: 0\r\nConnection: close\r\n\r\n";
  return text;
}

// The methods the library's request parser knows; any other is answered here.
bool libraryKnowsMethod(std::string_view m) {
  for (const char* known : {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"})
    if (m == known) return true;
  return false;
}

constexpr std::size_t kRequestsPerConnection = 1000;
// How often a waiting event stream looks whether its client is still there.
constexpr int kClientCheckMs = 500;
// Connections beyond the limit still get their 503 from a thread of their own, up to this many
// more; past that they are closed unanswered, so a flood cannot make threads without end.
constexpr std::size_t kAnsweredBeyondLimit = 16;

}  // namespace

class HttpServer::Impl final : public httplib::Server {
 public:
  Impl(DashboardHub& hub, std::string page, const HttpServerOptions& options)
      : hub_(hub), page_(std::move(page)), options_(options) {
    new_task_queue = [] { return new ThreadPerConnection; };
    const auto idleSeconds = std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(options.idleTimeout).count());
    set_tcp_nodelay(true);  // small answers and events go out at once, not after the delayed ACK
    set_keep_alive_timeout(idleSeconds);
    set_keep_alive_max_count(kRequestsPerConnection);
    set_read_timeout(idleSeconds);
    set_write_timeout(std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(options.writeTimeout).count()));
    set_payload_max_length(0);
    // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT on Linux, which would let a
    // second program share the port silently instead of being told it is in use.
    set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      respond(req, res);
      return HandlerResponse::Handled;
    });
  }

  // Ends every connection now: their threads wake from any wait on the socket.
  void closeConnections() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
  }

 private:
  enum class Admission { Refused, BeyondLimit, Served };

  bool process_and_close_socket(socket_t sock) override {
    const Admission admission = admit(sock);
    if (admission != Admission::Refused) serve(sock, admission == Admission::BeyondLimit);
    release(sock, admission);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
  }

  void serve(int sock, bool beyondLimit) {
    tlBeyondLimit = beyondLimit;
    tlSocket = sock;
    ConnectionStream stream(sock, options_);
    for (std::size_t served = 0; served < kRequestsPerConnection; ++served) {
      const auto head = stream.readHead();
      if (head == ConnectionStream::Head::TooLarge) {
        stream.writeAll(rawResponse(431, "Request Header Fields Too Large"));
        return;
      }
      if (head != ConnectionStream::Head::Complete) return;
      const std::string_view method = stream.method();
      if (!libraryKnowsMethod(method)) {
        stream.writeAll(rawResponse(405, "Method Not Allowed", "Allow: GET, HEAD\r\n"));
        return;
      }
      // A refused request may carry a body nobody reads: its connection ends with the answer.
      const bool last = beyondLimit || !isReadOnlyMethod(method);
      bool clientClosed = false;
      if (!process_request(stream, last, clientClosed, nullptr) || last || clientClosed) return;
    }
  }

  Admission admit(int fd) {
    std::lock_guard lock(mutex_);
    if (stopping_ || sockets_.size() >= options_.maxClients + kAnsweredBeyondLimit) return Admission::Refused;
    sockets_.insert(fd);
    if (served_ >= options_.maxClients) return Admission::BeyondLimit;
    ++served_;
    return Admission::Served;
  }
  void release(int fd, Admission admission) {
    std::lock_guard lock(mutex_);
    sockets_.erase(fd);
    if (admission == Admission::Served) --served_;
  }

  void respond(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    if (tlBeyondLimit) {
      res.set_header("Retry-After", "5");
      return text(res, 503, "Слишком много подключений\n");
    }
    if (!isReadOnlyMethod(req.method)) {
      res.set_header("Allow", "GET, HEAD");
      return text(res, 405, "Только GET и HEAD\n");
    }
    if (options_.password &&
        !basicAuthorizationMatches(req.get_header_value("Authorization"), *options_.password)) {
      res.set_header("WWW-Authenticate", "Basic realm=\"incubator\"");
      return text(res, 401, "Нужен пароль\n");
    }
    const DashboardRoute route = req.target.find("..") != std::string::npos ? DashboardRoute::NotFound
                                                                              : dashboardRoute(req.path);
    switch (route) {
      case DashboardRoute::Page:
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                       "connect-src 'self'; img-src 'self' data:");
        res.set_content(page_, "text/html; charset=utf-8");
        return;
      case DashboardRoute::State:
        res.set_content(hub_.stateJson(), "application/json");
        return;
      case DashboardRoute::Readings: {
        const auto last = readingsAsked(req.has_param("last") ? std::optional<std::string_view>(req.get_param_value("last"))
                                                              : std::nullopt);
        if (!last) return text(res, 400, "last: целое число от 0 до 100000\n");
        res.set_content(hub_.readingsJson(*last), "application/json");
        return;
      }
      case DashboardRoute::Events:
        return eventStream(req, res);
      case DashboardRoute::NotFound:
        return text(res, 404, "Не найдено\n");
    }
  }

  static void text(httplib::Response& res, int status, const char* body) {
    res.status = status;
    res.set_content(body, "text/plain; charset=utf-8");
  }

  void eventStream(const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Accel-Buffering", "no");  // a reverse proxy passes events on at once
    if (req.method == "HEAD") {
      res.set_header("Content-Type", "text/event-stream");
      return;
    }
    auto stream = hub_.subscribe();
    auto started = std::make_shared<bool>(false);
    // Exactly "text/event-stream": the library compresses other text types, which would hold
    // events back.
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, stream, started](std::size_t, httplib::DataSink& sink) {
          std::string out;
          if (!*started) {
            // At once, so the client knows the stream is open before anything happens.
            *started = true;
            out = "retry: 3000\n: connected\n\n";
          } else if (!waitForEvents(*stream, out)) {
            return false;
          }
          return sink.write(out.data(), out.size());
        },
        [this, stream](bool) { hub_.unsubscribe(stream); });
  }

  // Events for the stream, or a comment when none came for the comment interval; false when
  // the stream is over (dropped, the server stopping, the client gone).
  bool waitForEvents(DashboardHub::Stream& stream, std::string& out) {
    using namespace std::chrono;
    const auto commentDue = steady_clock::now() + options_.commentInterval;
    for (;;) {
      const auto left = duration_cast<milliseconds>(commentDue - steady_clock::now());
      if (!hub_.next(stream, out, std::clamp(left, milliseconds(0), milliseconds(kClientCheckMs)))) return false;
      if (!out.empty()) return true;
      if (clientWentAway(tlSocket)) return false;
      if (steady_clock::now() >= commentDue) {
        out = ": keep-alive\n\n";
        return true;
      }
    }
  }

  DashboardHub& hub_;
  const std::string page_;
  const HttpServerOptions& options_;
  std::mutex mutex_;
  std::unordered_set<int> sockets_;
  std::size_t served_ = 0;
  bool stopping_ = false;
};

HttpServer::HttpServer(DashboardHub& hub, std::string page, HttpServerOptions options)
    : hub_(hub), options_(std::move(options)), bound_(options_.listen),
      impl_(std::make_unique<Impl>(hub_, std::move(page), options_)) {}

HttpServer::~HttpServer() { stop(); }

Status HttpServer::start() {
  if (listener_.joinable()) return {};
  errno = 0;
  const std::string& host = options_.listen.host;
  int port = options_.listen.port;
  const bool bound = port == 0 ? (port = impl_->bind_to_any_port(host)) > 0 : impl_->bind_to_port(host, port);
  if (!bound) {
    const int error = errno;
    return Failure{error != 0 ? std::strerror(error) : "no such address"};
  }
  bound_.port = port;
  listenerDone_ = false;
  listener_ = std::thread([this] {
    impl_->listen_after_bind();
    listenerDone_ = true;
  });
  return {};
}

void HttpServer::stop() {
  if (!listener_.joinable()) return;
  hub_.closeStreams();
  impl_->closeConnections();
  // The library stops only a server that has begun listening: wait for that first.
  while (!impl_->is_running() && !listenerDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->stop();
  listener_.join();
}

}  // namespace inc::platform
