/*
 * Turns readings, alarm flags, port state and parameters into JSON, keeps the latest of each and a
 * bounded run of readings, and sends all but the parameters to the event streams. A feed stores
 * its data under mutex_ and has publish queue one shared text for the live streams; wakeStreams
 * follows once the lock is released. Connection threads wait in next for their own queue, or take
 * snapshots through stateJson, readingsJson and heldPoints. A stream stays listed from subscribe
 * until unsubscribe.
 */
#include "core/http/dashboard_hub.h"

#include <algorithm>
#include <cmath>

#include "core/station/station_state.h"
#include "core/text/json.h"

namespace inc {
namespace {

// A value as its line writes it (`decimals` places), so that a reading held here counts the
// same as the same reading read back from the day's file.
double asWritten(double v, int decimals) {
  // With 1 decimal, 36.5678 becomes 365.678, rounds to 366 and comes out as 36.6; with 4 it keeps
  // its value.
  const double scale = decimals == 1 ? 10.0 : 10000.0;
  return std::round(v * scale) / scale;
}

HistoryPoint historyPointOf(const TakenReading& r) {
  const int tDecimals = r.values.roundTemperatures ? 1 : 4;
  return {wallSecondsOf(r.at),
          {asWritten(r.values.t1, tDecimals), asWritten(r.values.t2, tDecimals), asWritten(r.values.t3, 1),
           static_cast<double>(r.values.hm)}};
}

}  // namespace

// At least one reading is held even when 0 is asked for: reading() drops the oldest before it
// adds, and with a capacity of 0 it would pop from an empty deque.
DashboardHub::DashboardHub(std::size_t heldReadings, UtcOffsetFn utcOffset)
    : capacity_(std::max<std::size_t>(1, heldReadings)), utcOffset_(utcOffset), metrics_(utcOffset) {
  json_.reserve(512);
}

void DashboardHub::reading(const TakenReading& reading) {
  json_.clear();
  appendReadingJson(json_, reading, utcOffset_);
  // The /api/readings item: the values without the status words and the line.
  std::string item;
  item.reserve(128);
  appendReadingValuesJson(item, reading, utcOffset_);
  const HistoryPoint point = historyPointOf(reading);
  {
    // The texts are ready before the lock is taken, so readers wait only for the storing. held_
    // and heldPoints_ gain and lose their entries together, which keeps both on the same readings.
    std::lock_guard lock(mutex_);
    latestReading_ = json_;
    if (held_.size() >= capacity_) {
      held_.pop_front();
      heldPoints_.pop_front();
    }
    held_.push_back(std::move(item));
    heldPoints_.push_back(point);
    publish("reading", json_);
  }
  wakeStreams();
}

void DashboardHub::alarm(AlarmFlags flags) {
  {
    std::lock_guard lock(mutex_);
    if (flags == alarm_) return;
    alarm_ = flags;
    std::string json;
    appendAlarmJson(json, flags);
    publish("alarm", json);
  }
  wakeStreams();
}

void DashboardHub::port(std::string_view name, bool open) {
  // The metrics hear of each call, the streams only of a change.
  metrics_.port(open);
  {
    std::lock_guard lock(mutex_);
    if (name == portName_ && open == portOpen_) return;
    portName_ = std::string(name);
    portOpen_ = open;
    publish("port", portJson(name, open));
  }
  wakeStreams();
}

void DashboardHub::params(std::string json) {
  std::lock_guard lock(mutex_);
  // No event goes out for this; the new block shows in the next stateJson.
  params_ = std::move(json);
}

std::string DashboardHub::portJson(std::string_view name, bool open) {
  std::string json = "{\"name\":";
  appendJsonString(json, name);
  json += ",\"open\":";
  json += open ? "true" : "false";
  json += '}';
  return json;
}

std::string DashboardHub::stateJson() const {
  std::lock_guard lock(mutex_);
  std::string json = "{\"reading\":";
  json += latestReading_.empty() ? "null" : latestReading_;
  json += ",\"alarm\":";
  appendAlarmJson(json, alarm_);
  json += ",\"port\":";
  json += portJson(portName_, portOpen_);
  json += ",\"params\":";
  json += params_.empty() ? "null" : params_;
  json += '}';
  return json;
}

std::string DashboardHub::readingsJson(std::size_t last) const {
  std::string json = "[";
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(last, held_.size());
  // Two brackets plus, per item, the newest item's size and a comma; only an estimate, since items
  // may differ in length.
  json.reserve(2 + n * (held_.empty() ? 0 : held_.back().size() + 1));
  for (std::size_t i = held_.size() - n; i < held_.size(); ++i) {
    if (json.size() > 1) json += ',';
    json += held_[i];
  }
  json += ']';
  return json;
}

std::size_t DashboardHub::heldReadings() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

std::vector<HistoryPoint> DashboardHub::heldPoints(WallSeconds from, WallSeconds to) const {
  std::vector<HistoryPoint> points;
  std::lock_guard lock(mutex_);
  // Newest first from the end: a range that begins at the files' end takes only a few.
  auto first = heldPoints_.end();
  while (first != heldPoints_.begin() && std::prev(first)->at >= from) --first;
  for (auto it = first; it != heldPoints_.end(); ++it)
    if (it->at <= to) points.push_back(*it);
  return points;
}

// The caller must hold mutex_, as streams_ and the queues are touched here. The blank line ends an
// SSE event, and `json` has to be a single line to fit one data field.
void DashboardHub::publish(std::string_view event, std::string_view json) {
  if (streams_.empty()) return;
  std::string text = "event: ";
  text += event;
  text += "\ndata: ";
  text += json;
  text += "\n\n";
  pushToStreams(std::make_shared<const std::string>(std::move(text)));
}

void DashboardHub::pushToStreams(std::shared_ptr<const std::string> text) {
  for (const auto& s : streams_) {
    if (s->over_) continue;
    // With 64 events waiting, the 65th ends the stream. woken_ is set for it too, so that its
    // reader wakes and learns of the end.
    if (s->queue_.size() >= kStreamQueue) {
      // A reader this far behind is dropped rather than waited for; its browser reconnects.
      s->over_ = true;
      s->queue_.clear();
    } else {
      s->queue_.push_back(text);
    }
    woken_ = true;
  }
}

void DashboardHub::wakeStreams() {
  // One call wakes every waiting stream, after the lock is let go so that none wakes only to
  // wait for it; each looks at its own queue.
  if (woken_) wake_.notify_all();
  woken_ = false;
}

std::shared_ptr<DashboardHub::Stream> DashboardHub::subscribe() {
  auto s = std::make_shared<Stream>();
  std::lock_guard lock(mutex_);
  s->over_ = closed_;
  streams_.push_back(s);
  return s;
}

// A dropped stream stays in the list, and in streamCount, until this is called for it.
void DashboardHub::unsubscribe(const std::shared_ptr<Stream>& stream) {
  std::lock_guard lock(mutex_);
  streams_.remove(stream);
}

bool DashboardHub::next(Stream& s, std::string& out, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, timeout, [&] { return s.over_ || !s.queue_.empty(); });
  // Checked before the queue: events still waiting when closeStreams ran are not handed out.
  if (s.over_) return false;
  for (const auto& text : s.queue_) out += *text;
  s.queue_.clear();
  return true;
}

std::size_t DashboardHub::streamCount() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

void DashboardHub::closeStreams() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& s : streams_) s->over_ = true;
  }
  wake_.notify_all();
}

}  // namespace inc
