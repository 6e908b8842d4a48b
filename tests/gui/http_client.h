#pragma once
// A plain HTTP/1.1 client over a loopback socket, for tests that must send what no polite
// client sends (oversized heads, unknown methods, silence) and watch exactly what comes back.
// Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace inc::test {

class RawHttp {
 public:
  explicit RawHttp(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawHttp() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawHttp(const RawHttp&) = delete;
  RawHttp& operator=(const RawHttp&) = delete;

  bool connected() const { return connected_; }
  // Shuts the sending side only, as a client does that has said all it will say.
  void finishSending() { ::shutdown(fd_, SHUT_WR); }
  // Closes as a browser does when its tab goes: politely (FIN), or abruptly, with whatever the
  // server sent still unread, as a reset (SO_LINGER 0).
  void leave(bool abruptly) {
    if (abruptly) {
      const linger reset{1, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd_);
    fd_ = -1;
    closed_ = true;
  }
  bool send(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Reads until `done(received())` holds, the server closes, or `ms` pass; whether it holds.
  bool readUntil(const std::function<bool(const std::string&)>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done(received_) && !closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) closed_ = true;
      else received_.append(buf, static_cast<std::size_t>(n));
    }
    return done(received_);
  }
  bool readUntilContains(std::string_view text, int ms = 5000) {
    return readUntil([&](const std::string& r) { return r.find(text) != std::string::npos; }, ms);
  }
  // Whether the server closes the connection within `ms`.
  bool closedWithin(int ms) {
    readUntil([](const std::string&) { return false; }, ms);
    return closed_;
  }
  const std::string& received() const { return received_; }
  // The status code of the first response received, 0 when none.
  int status() const {
    if (received_.rfind("HTTP/1.1 ", 0) != 0 || received_.size() < 12) return 0;
    return std::stoi(received_.substr(9, 3));
  }
  std::string body() const {
    const auto end = received_.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : received_.substr(end + 4);
  }
  std::string head() const { return received_.substr(0, received_.find("\r\n\r\n")); }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

// One request with "Connection: close", the whole answer read.
inline RawHttp& exchange(RawHttp& http, std::string_view method, std::string_view target,
                         std::string_view extraHeaders = "") {
  std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  request += extraHeaders;
  request += "Connection: close\r\n\r\n";
  http.send(request);
  http.closedWithin(5000);
  return http;
}

}  // namespace inc::test
