#pragma once
// The dashboard's HTTP server (libmicrohttpd, through its public API): the page, /api/state,
// /api/readings and the event stream /api/events, read from a DashboardHub. It runs on threads of
// its own, one per connection, so nothing it does ever waits in the program's thread; the hub's
// feeds only copy.
//
// A connection's first request head is gathered by the server's own front before the library
// gets the connection, so that its size, its pace and its form are judged here: over 8 KiB 431,
// not complete within `headTimeout` of its first byte or silent for `idleTimeout` closed, not a
// request at all 400. The heads of the requests after it on a kept-alive connection are watched
// for the same pace and size. At most `maxClients` connections at once (the next gets 503), GET
// and HEAD only (405), basic authentication when a password is set (401), bodies over 1 KiB
// gzip-compressed for clients that take it, a comment on every event stream at least every
// `commentInterval`.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/http/dashboard_hub.h"
#include "core/http/history.h"
#include "core/http/http_config.h"
#include "core/result.h"

namespace inc::platform {

struct HttpServerOptions {
  ListenAddress listen;
  std::optional<std::string> password;  // set: basic authentication with it
  std::chrono::milliseconds idleTimeout{10000};
  std::chrono::milliseconds headTimeout{10000};
  std::chrono::milliseconds commentInterval{15000};
  std::size_t maxClients = 32;
  std::size_t maxHeadBytes = 8192;
  int listenBacklog = 64;
};

class HttpServer {
 public:
  // `page`: the dashboard's HTML, served as it is. `history`: what answers /api/history, /api/days
  // and /days/…; none: the server keeps one of its own over the hub's readings alone (no daily
  // files).
  HttpServer(DashboardHub& hub, std::string page, HttpServerOptions options, DashboardHistory* history = nullptr);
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
  std::unique_ptr<DashboardHistory> ownHistory_;
  DashboardHistory& history_;
  std::string page_;
  HttpServerOptions options_;
  ListenAddress bound_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace inc::platform
