// What the dashboard adds to one reading on the program's thread, with 0, 1 and 32 clients
// holding the event stream of the real server over loopback sockets: the reading's JSON, its
// place among the held readings, and one queued event per stream. The clients read on threads
// of their own (as browsers on other machines would), so the figure includes the lock they
// share with the program's thread. Readings come one every half millisecond or so, so that the
// clients keep up and none is dropped for falling behind: that is the dear case, every stream
// served. Two figures: the time of the call on the program's thread (what receiving waits for),
// and the whole process's CPU time per reading (process_cpu_us), the connection threads included.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/http/dashboard_hub.h"
#include "core/station/station_state.h"
#include "platform/http_server.h"

namespace {

using Clock = std::chrono::steady_clock;

const inc::TakenReading& kLine = bench::kSampleReading;

// A client that holds /api/events and reads everything that comes, on its own thread.
class StreamReader {
 public:
  StreamReader(int port, std::atomic<bool>& stop) : stop_(stop) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const char request[] = "GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n";
    ::send(fd_, request, sizeof request - 1, MSG_NOSIGNAL);
    thread_ = std::thread([this] { run(); });
  }
  ~StreamReader() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::size_t received() const { return received_; }

 private:
  void run() {
    char buf[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return;
      received_ += static_cast<std::size_t>(n);
    }
  }
  int fd_;
  std::atomic<bool>& stop_;
  std::atomic<std::size_t> received_{0};
  std::thread thread_;
};

double processCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The dashboard's server on a free loopback port; none (and the benchmark skipped) when it
// cannot listen there.
std::unique_ptr<inc::platform::HttpServer> startedOnLoopback(inc::DashboardHub& hub,
                                                             benchmark::State& state) {
  inc::platform::HttpServerOptions options;
  options.listen = {"127.0.0.1", 0};
  auto server = std::make_unique<inc::platform::HttpServer>(hub, "<html></html>", options);
  if (server->start()) return server;
  state.SkipWithError("cannot listen on loopback");
  return nullptr;
}

void BM_DashboardReading(benchmark::State& state) {
  const auto clients = static_cast<std::size_t>(state.range(0));
  inc::DashboardHub hub;
  const auto started = startedOnLoopback(hub, state);
  if (!started) return;
  inc::platform::HttpServer& server = *started;
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<StreamReader>> readers;
  for (std::size_t i = 0; i < clients; ++i)
    readers.push_back(std::make_unique<StreamReader>(server.address().port, stop));
  while (hub.streamCount() < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const double cpuBefore = processCpuSeconds();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    hub.reading(kLine);
    const auto t1 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // A pause that leaves the cores to the clients, as the seconds between readings do.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // Everything a reading costs the computer: the program's thread and every connection thread
  // that sends it on (the pause itself costs next to nothing).
  state.counters["process_cpu_us"] =
      (processCpuSeconds() - cpuBefore) * 1e6 / static_cast<double>(state.iterations());
  state.counters["streams_left"] = static_cast<double>(hub.streamCount());
  stop = true;
  readers.clear();
  server.stop();
}
BENCHMARK(BM_DashboardReading)
    ->Arg(0)
    ->Arg(1)
    ->Arg(32)
    ->UseManualTime()
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// One client connection that asks again and again and reads each answer whole, and opens a new
// connection where the server ends one (servers end a kept-alive connection after a number of
// requests, saying so in its last answer or not).
class KeepAliveClient {
 public:
  explicit KeepAliveClient(int port) : port_(port) { reconnect(); }
  ~KeepAliveClient() { ::close(fd_); }
  KeepAliveClient(const KeepAliveClient&) = delete;
  KeepAliveClient& operator=(const KeepAliveClient&) = delete;

  bool reconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    closeAnnounced_ = false;
    answers_ = 0;
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // Sends `request` and reads its whole answer; false when the connection ended first.
  bool ask(const std::string& request) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      return false;
    answer_.clear();
    char buf[65536];
    while (!wholeAnswer()) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return false;
      answer_.append(buf, static_cast<std::size_t>(n));
    }
    ++answers_;
    return true;
  }
  // Answers received on the present connection.
  std::size_t answers() const { return answers_; }
  // Whether the last answer said the server closes the connection after it.
  bool closeAnnounced() const { return closeAnnounced_; }

 private:
  // Whether the answer's head has come and the Content-Length bytes after it; notes whether the
  // head says "Connection: close". Header names in any case, as servers differ.
  bool wholeAnswer() {
    const auto headEnd = answer_.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    std::string head = answer_.substr(0, headEnd + 2);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    closeAnnounced_ = head.find("\r\nconnection: close\r\n") != std::string::npos;
    const auto field = head.find("\r\ncontent-length:");
    if (field == std::string::npos) return false;
    return answer_.size() >= headEnd + 4 + std::stoul(head.substr(field + 17));
  }

  int port_;
  int fd_ = -1;
  std::string answer_;
  bool closeAnnounced_ = false;
  std::size_t answers_ = 0;
};

// One keep-alive connection asking /api/state again and again, as the page's poll does: the
// round trip of a small request to the server and back over loopback, the answer read whole.
// Opening the next connection, where the server ends one, is not timed; a request the server
// closed the connection on without answering is asked again on the new one. Counted apart: the
// closes the last answer announced ("Connection: close") and the closes it did not.
void BM_DashboardKeepAliveRequest(benchmark::State& state) {
  inc::DashboardHub hub;
  hub.port("/dev/ttyUSB0", true);
  hub.reading(kLine);
  const auto started = startedOnLoopback(hub, state);
  if (!started) return;
  inc::platform::HttpServer& server = *started;
  KeepAliveClient client(server.address().port);
  const std::string request = "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n";
  std::size_t announced = 0;
  std::size_t unannounced = 0;
  const auto connectAgain = [&](std::size_t& count) {
    state.PauseTiming();
    ++count;
    const bool connected = client.reconnect();
    state.ResumeTiming();
    return connected;
  };
  for (auto _ : state) {
    bool answered = client.ask(request);
    // Closed after answers on it: the server's end of a kept-alive connection, unannounced.
    if (!answered && client.answers() > 0 && connectAgain(unannounced)) answered = client.ask(request);
    if (!answered) {
      state.SkipWithError("the server closed a new connection without answering");
      break;
    }
    if (client.closeAnnounced() && !connectAgain(announced)) {
      state.SkipWithError("cannot connect again");
      break;
    }
  }
  state.counters["closes_announced"] = static_cast<double>(announced);
  state.counters["closes_unannounced"] = static_cast<double>(unannounced);
  server.stop();
}
BENCHMARK(BM_DashboardKeepAliveRequest)->Unit(benchmark::kMicrosecond);

// The hub alone with nobody listening: the reading's JSON and its place among the held readings.
void BM_DashboardReadingNoServer(benchmark::State& state) {
  inc::DashboardHub hub;
  for (auto _ : state) hub.reading(kLine);
}
BENCHMARK(BM_DashboardReadingNoServer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
