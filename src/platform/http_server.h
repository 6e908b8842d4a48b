#pragma once
// The dashboard's HTTP server (cpp-httplib): the page, /api/state, /api/readings and the event
// stream /api/events, read from a DashboardHub. It runs on threads of its own, one per
// connection, so nothing it does ever waits in the program's thread; the hub's feeds only copy.
//
// Its conduct: at most `maxClients` connections served at once (the next gets 503), a request
// line and headers over 8 KiB closed with 431, a connection that sends nothing for
// `idleTimeout` closed, GET and HEAD only (405), basic authentication when a password is set
// (401), a comment on every event stream at least every `commentInterval`.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/http/dashboard_hub.h"
#include "core/http/http_config.h"
#include "core/result.h"

namespace inc::platform {

struct HttpServerOptions {
  ListenAddress listen;
  std::optional<std::string> password;  // set: basic authentication with it
  std::chrono::milliseconds idleTimeout{10000};
  std::chrono::milliseconds commentInterval{15000};
  std::chrono::milliseconds writeTimeout{5000};
  std::size_t maxClients = 32;
  std::size_t maxHeadBytes = 8192;
};

class HttpServer {
 public:
  // `page`: the dashboard's HTML, served as it is.
  HttpServer(DashboardHub& hub, std::string page, HttpServerOptions options);
  ~HttpServer();  // stops as stop() does
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address and starts serving; a failure with the system's reason when the address
  // cannot be had (in use, not this computer's, no right to the port).
  Status start();
  // The address in use (the port the system chose, when 0 was asked).
  const ListenAddress& address() const { return bound_; }
  // Ends every stream and connection and joins the threads.
  void stop();

  class Impl;

 private:
  DashboardHub& hub_;
  HttpServerOptions options_;
  ListenAddress bound_;
  std::unique_ptr<Impl> impl_;
  std::thread listener_;
  std::atomic<bool> listenerDone_{false};
};

}  // namespace inc::platform
