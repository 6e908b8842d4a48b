/*
 * Holds outgoing MQTT messages in one deque whose first handed_ entries are with the client and
 * whose rest still wait. Pushing adds at the tail; handNext moves the border forward, unhand moves
 * it back, and acknowledged removes entries from the head. State, alarm flags and parameters live
 * beside the queue as single values with a due flag each, which connectionStarted raises again.
 * The outbox's public methods take the mutex; the backoff and notice classes below have no lock.
 */
#include "core/mqtt/mqtt_outbox.h"

#include <algorithm>
#include <utility>

namespace inc {

void MqttOutbox::pushReading(std::string_view payload) {
  std::lock_guard lock(mutex_);
  if (queue_.size() >= capacity_) dropOldestUnhanded();
  OutboxEntry& e = queue_.emplace_back();
  // Serials go on counting when entries are erased, so they still name an entry after its index
  // has shifted.
  e.serial = nextSerial_++;
  e.payload.assign(payload);
  latestReading_.assign(payload);
  stateDue_ = true;
}

void MqttOutbox::pushAlarm(AlarmFlags flags) {
  std::lock_guard lock(mutex_);
  if (queue_.size() >= capacity_) dropOldestUnhanded();
  OutboxEntry& e = queue_.emplace_back();
  e.kind = OutboxEntry::Kind::Alarm;
  e.alarm = flags;
  e.serial = nextSerial_++;
  ++alarmsQueued_;
  alarm_ = flags;
}

void MqttOutbox::setParams(std::string payload) {
  std::lock_guard lock(mutex_);
  params_ = std::move(payload);
  paramsDue_ = true;
}

// The caller must hold mutex_, which cannot be locked twice. With handed_ = 2 and the queue R0 R1
// A2 R3 (R a reading, A an alarm change), the search starts at A2 and removes R3; without R3, A2
// would go.
void MqttOutbox::dropOldestUnhanded() {
  const auto from = queue_.begin() + static_cast<std::ptrdiff_t>(handed_);
  auto victim = std::find_if(from, queue_.end(),
                             [](const OutboxEntry& e) { return e.kind == OutboxEntry::Kind::Reading; });
  if (victim == queue_.end()) victim = from;
  if (victim == queue_.end()) return;  // everything is with the client: nothing may go
  if (victim->kind == OutboxEntry::Kind::Alarm) --alarmsQueued_;
  queue_.erase(victim);
  ++dropped_;
  ++droppedTotal_;
}

void MqttOutbox::connectionStarted() {
  std::lock_guard lock(mutex_);
  stateDue_ = !latestReading_.empty();
  alarmDue_ = true;
  paramsDue_ = !params_.empty();
}

std::optional<OutboxEntry> MqttOutbox::handNext() {
  std::lock_guard lock(mutex_);
  if (handed_ >= kWindow || handed_ >= queue_.size()) return std::nullopt;
  // A copy, since the queue may change once the lock is released.
  return queue_[handed_++];
}

void MqttOutbox::handed(std::uint64_t serial, int mid) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < handed_; ++i) {
    if (queue_[i].serial == serial) queue_[i].mid = mid;
  }
}

void MqttOutbox::unhand(std::uint64_t serial) {
  std::lock_guard lock(mutex_);
  // Only the last one handed can come back: the client refused it.
  if (handed_ > 0 && queue_[handed_ - 1].serial == serial) --handed_;
}

void MqttOutbox::acknowledged(int mid) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < handed_; ++i) {
    // The mark -2 keeps an entry acknowledged out of turn in its place: with mids 5 and 6 handed
    // out, 6 is only marked, and 5 then lets both leave.
    if (queue_[i].mid == mid) queue_[i].mid = -2;  // acknowledged
  }
  while (handed_ > 0 && queue_.front().mid == -2) {
    if (queue_.front().kind == OutboxEntry::Kind::Alarm) --alarmsQueued_;
    queue_.pop_front();
    --handed_;
  }
}

bool MqttOutbox::takeState(std::string& payload) {
  std::lock_guard lock(mutex_);
  if (!stateDue_) return false;
  payload.assign(latestReading_);
  stateDue_ = false;
  return true;
}

std::optional<AlarmFlags> MqttOutbox::takeAlarmAtConnect() {
  std::lock_guard lock(mutex_);
  if (!alarmDue_) return std::nullopt;
  // Cleared even when a queued alarm change makes this return nothing: that entry will bring the
  // newest flags.
  alarmDue_ = false;
  if (alarmsQueued_ > 0) return std::nullopt;
  return alarm_;
}

std::optional<std::string> MqttOutbox::takeParams() {
  std::lock_guard lock(mutex_);
  if (!paramsDue_) return std::nullopt;
  paramsDue_ = false;
  return params_;
}

std::uint64_t MqttOutbox::droppedTotal() const {
  std::lock_guard lock(mutex_);
  return droppedTotal_;
}

std::size_t MqttOutbox::takeDropped() {
  std::lock_guard lock(mutex_);
  return std::exchange(dropped_, 0);
}

std::size_t MqttOutbox::size() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

int ReconnectBackoff::nextDelayMs() {
  const int delay = next_;
  // With 1 s and 30 s as limits the delays run 1, 2, 4, 8, 16, 30, 30 s.
  next_ = std::min(next_ * 2, kMaxMs);
  return delay;
}

std::optional<std::string> BrokerNotices::failed(const std::string& brokerName) {
  if (std::exchange(outage_, true)) return std::nullopt;
  return std::string(kLost) + brokerName;
}

std::optional<std::string> BrokerNotices::connected() {
  if (!std::exchange(outage_, false)) return std::nullopt;
  return std::string(kBack);
}

std::optional<std::string> DropNotices::dropped(std::size_t newlyDropped, std::int64_t nowMs) {
  total_ += newlyDropped;
  const bool first = told_ == 0 && total_ > 0;
  // Counts held back are told by a later call even if it brings no new loss: 3 lost at 0 s are
  // told at once, 2 more at 10 s stay silent, and a call at 60 s tells 5.
  const bool grownSinceLastTold = total_ > told_ && nowMs - toldAtMs_ >= intervalMs_;
  if (!first && !grownSinceLastTold) return std::nullopt;
  told_ = total_;
  toldAtMs_ = nowMs;
  return std::string(kGrowing) + std::to_string(total_);
}

std::optional<std::string> DropNotices::connected() {
  const std::size_t total = std::exchange(total_, 0);
  told_ = 0;
  if (total == 0) return std::nullopt;
  return std::string(kTotal) + std::to_string(total);
}

}  // namespace inc
