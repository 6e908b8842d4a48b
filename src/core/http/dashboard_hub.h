#pragma once
// What the dashboard serves, shared between the program's thread, which feeds it as readings,
// alarm changes, port changes and parameter blocks come, and the server's connection threads,
// which read it. Every feed only copies under a short lock and never waits for a reader: each
// event stream has a bounded queue, and a stream that lets it fill is dropped.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/http/history_point.h"
#include "core/http/metrics.h"
#include "core/mqtt/mqtt_payloads.h"

namespace inc {

class DashboardHub {
 public:
  // The readings held for /api/readings and the page's curves: more than a day at the
  // controller's pace of one every few seconds, and the most /api/readings hands out.
  static constexpr std::size_t kHeldReadings = 100000;
  // Events a stream may have waiting; one that falls this far behind is dropped (about a minute
  // of readings at the controller's pace).
  static constexpr std::size_t kStreamQueue = 64;

  explicit DashboardHub(std::size_t heldReadings = kHeldReadings,
                        UtcOffsetFn utcOffset = localUtcOffsetSeconds);

  // ---- fed by the program ----
  void reading(const TakenReading& reading);
  // Only a change of the flags is an event.
  void alarm(AlarmFlags flags);
  void port(std::string_view name, bool open);
  void params(std::string json);
  // What /metrics shows; the port's state goes there from port().
  MetricsBoard& metrics() { return metrics_; }
  const MetricsBoard& metrics() const { return metrics_; }

  // ---- read by the server ----
  // {"reading":…,"alarm":…,"port":…,"params":…}
  std::string stateJson() const;
  // The newest `last` readings held, oldest first, as a JSON array.
  std::string readingsJson(std::size_t last) const;
  std::size_t heldReadings() const;
  // The held readings taken from `from` to `to` (both included), oldest first, for the history.
  std::vector<HistoryPoint> heldPoints(WallSeconds from, WallSeconds to) const;

  // One event stream. Its events wait in its own queue until the stream takes them.
  class Stream {
    friend class DashboardHub;
    std::deque<std::shared_ptr<const std::string>> queue_;
    bool over_ = false;  // dropped for falling behind, or the hub closed
  };
  std::shared_ptr<Stream> subscribe();
  void unsubscribe(const std::shared_ptr<Stream>& stream);
  // Waits up to `timeout` for events and appends their text (SSE framing) to `out`. False when
  // the stream is over: it fell behind and was dropped, or the hub was closed. True with nothing
  // appended when the time ran out.
  bool next(Stream& stream, std::string& out, std::chrono::milliseconds timeout);
  std::size_t streamCount() const;
  // Ends every stream (the server stops); new ones end at once.
  void closeStreams();

 private:
  void publish(std::string_view event, std::string_view json);
  void pushToStreams(std::shared_ptr<const std::string> text);
  void wakeStreams();
  static std::string portJson(std::string_view name, bool open);

  const std::size_t capacity_;
  const UtcOffsetFn utcOffset_;
  mutable std::mutex mutex_;
  std::string latestReading_;  // empty: none yet
  AlarmFlags alarm_;
  std::string portName_;
  bool portOpen_ = false;
  std::string params_;  // empty: none
  std::deque<std::string> held_;
  std::deque<HistoryPoint> heldPoints_;  // the same readings, as the history counts them
  std::list<std::shared_ptr<Stream>> streams_;
  bool closed_ = false;
  std::condition_variable wake_;  // every waiting stream
  bool woken_ = false;            // an event went to a stream since the last wake
  std::string json_;              // reused for every reading (the feeding thread only)
  MetricsBoard metrics_;
};

}  // namespace inc
