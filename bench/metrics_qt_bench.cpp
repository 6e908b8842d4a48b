// What /metrics costs. On the program's thread: what keeping the metrics adds to one reading (a
// copy of its numbers under the board's lock), and its allocations. On the server's side: one
// scrape of the real server over a kept-alive loopback connection, as Prometheus makes it
// (with and without gzip): the CPU the server's threads spend per scrape (the process's CPU time
// less the asking thread's own) and the bytes of the body served; and the exposition's
// formatting alone.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "bench_support.h"
#include "core/http/dashboard_hub.h"
#include "core/http/metrics.h"
#include "core/station/station_state.h"
#include "platform/http_server.h"

namespace {

const inc::TakenReading& kLine = bench::kSampleReading;
using bench::kNoLatches;

double cpuSeconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What keeping the metrics adds to a reading on the program's thread.
void BM_MetricsReading(benchmark::State& state) {
  inc::MetricsBoard board;
  inc::MetricsSink sink(kNoLatches, board);
  sink.readingTaken(kLine);  // the UTC offset's first look-up is once an hour, not per reading
  const std::size_t before = bench::gAllocations.load();
  for (auto _ : state) sink.readingTaken(kLine);
  state.counters["allocs_per_reading"] =
      static_cast<double>(bench::gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MetricsReading);

// The exposition formatted into a string kept from one scrape to the next.
void BM_MetricsText(benchmark::State& state) {
  inc::MetricsBoard board;
  board.reading(kLine);
  std::string text;
  for (auto _ : state) {
    text.clear();
    board.appendText(text, "1.0.0");
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MetricsText)->Unit(benchmark::kMicrosecond);

// A kept-alive connection that asks and reads one answer whole (its Content-Length).
class Scraper {
 public:
  explicit Scraper(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Scraper() { ::close(fd_); }
  // The body's length, or -1 when the connection ended without an answer.
  long scrape(const std::string& request) {
    if (!ok_ ||
        ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      return -1;
    buffer_.clear();
    std::size_t headEnd = std::string::npos;
    long length = -1;
    char chunk[16384];
    while (headEnd == std::string::npos || buffer_.size() < headEnd + static_cast<std::size_t>(length)) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return -1;
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return -1;
      buffer_.append(chunk, static_cast<std::size_t>(n));
      if (headEnd == std::string::npos && (headEnd = buffer_.find("\r\n\r\n")) != std::string::npos) {
        headEnd += 4;
        const auto at = buffer_.find("Content-Length: ");
        if (at == std::string::npos || at > headEnd) return -1;
        length = std::strtol(buffer_.c_str() + at + 16, nullptr, 10);
      }
    }
    return length;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  std::string buffer_;
};

void BM_MetricsScrape(benchmark::State& state) {
  const bool gzip = state.range(0) != 0;
  inc::DashboardHub hub;
  hub.port("/dev/ttyUSB0", true);
  hub.metrics().reading(kLine);  // as the dashboard's sink feeds it
  inc::platform::HttpServerOptions options;
  options.listen = {"127.0.0.1", 0};
  inc::platform::HttpServer server(hub, "<html></html>", options);
  if (!server.start()) {
    state.SkipWithError("cannot listen on loopback");
    return;
  }
  const std::string request = std::string("GET /metrics HTTP/1.1\r\nHost: x\r\n") +
                              (gzip ? "Accept-Encoding: gzip\r\n" : "") + "\r\n";
  auto scraper = std::make_unique<Scraper>(server.address().port);
  long bytes = 0;
  std::size_t scrapes = 0;
  const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double askingBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    bytes = scraper->scrape(request);
    if (bytes < 0) {  // the server ends a connection after 1000 requests: a new one, as Prometheus does
      state.PauseTiming();
      scraper = std::make_unique<Scraper>(server.address().port);
      state.ResumeTiming();
      bytes = scraper->scrape(request);
    }
    if (bytes < 0) {
      state.SkipWithError("no answer");
      break;
    }
    ++scrapes;
  }
  const double serverCpu = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) -
                           (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - askingBefore);
  state.counters["server_cpu_us"] = serverCpu * 1e6 / static_cast<double>(scrapes ? scrapes : 1);
  state.counters["body_bytes"] = static_cast<double>(bytes);
  scraper.reset();
  server.stop();
}
BENCHMARK(BM_MetricsScrape)->ArgName("gzip")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
