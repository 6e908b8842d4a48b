#pragma once
// What waits for the broker, shared by the thread that decodes readings and the network thread.
// Readings and alarm changes keep their order and wait, at most `capacity` of them, while the
// broker is away; beyond that the oldest reading not yet handed out goes first (an alarm change
// only when no such reading is left). The latest reading (the state), the current alarm flags and
// the parameter block are held once each and published when they changed or a connection began.
//
// Entries handed to the MQTT client stay at the head until the broker acknowledges them, so a
// connection lost in between never loses them; the client sends them again after reconnecting.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/mqtt/mqtt_payloads.h"
#include "core/schedule.h"

namespace inc {

struct OutboxEntry {
  enum class Kind : std::uint8_t { Reading, Alarm };
  Kind kind = Kind::Reading;
  AlarmFlags alarm;
  int mid = -1;              // the client's message id once handed out
  std::uint64_t serial = 0;  // order of pushing
  std::string payload;       // the reading's JSON (readings only)
};

class MqttOutbox {
 public:
  static constexpr std::size_t kCapacity = 100'000;
  // Messages handed to the client and not yet acknowledged, at most.
  static constexpr std::size_t kWindow = 20;

  explicit MqttOutbox(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  // ---- the decoding side: never waits on the network ----
  // A reading's message as published (appendReadingJson).
  void pushReading(std::string_view payload);
  void pushAlarm(AlarmFlags flags);
  void setParams(std::string payload);

  // ---- the network side ----
  // A connection began: the state, the alarm flags and the parameters are due again.
  void connectionStarted();
  // The next entry to publish (a copy), reserved as handed out; nothing when none waits or
  // kWindow are unacknowledged. Then either handed(serial, mid) or unhand(serial).
  std::optional<OutboxEntry> handNext();
  void handed(std::uint64_t serial, int mid);
  void unhand(std::uint64_t serial);
  // The broker acknowledged message `mid`: acknowledged entries leave the head.
  void acknowledged(int mid);
  // The latest reading's message, once after each change or connection start.
  bool takeState(std::string& payload);
  // The current alarm flags when a connection began and no queued alarm change will carry them.
  std::optional<AlarmFlags> takeAlarmAtConnect();
  std::optional<std::string> takeParams();
  // Entries dropped since the last call (the overflow to tell).
  std::size_t takeDropped();
  // Entries dropped since the outbox was made (for /metrics); any thread.
  std::uint64_t droppedTotal() const;

  std::size_t size() const;

 private:
  void dropOldestUnhanded();

  mutable std::mutex mutex_;
  std::size_t capacity_;
  std::deque<OutboxEntry> queue_;
  std::size_t handed_ = 0;        // entries at the head handed to the client
  std::size_t alarmsQueued_ = 0;  // alarm entries in the queue
  std::uint64_t nextSerial_ = 0;
  std::size_t dropped_ = 0;
  std::uint64_t droppedTotal_ = 0;
  std::string latestReading_;
  bool stateDue_ = false;
  AlarmFlags alarm_;
  bool alarmDue_ = false;
  std::string params_;
  bool paramsDue_ = false;
};

// Delays between two tries to reach the broker: 1 s, doubling, at most 30 s; reset by a
// connection.
class ReconnectBackoff {
 public:
  static constexpr int kFirstMs = schedule::kBrokerRetryFirstMs;
  static constexpr int kMaxMs = schedule::kBrokerRetryMaxMs;
  int nextDelayMs();
  void reset() { next_ = kFirstMs; }

 private:
  int next_ = kFirstMs;
};

// What the operator is told of the broker connection: once per outage, and its end.
class BrokerNotices {
 public:
  static constexpr std::string_view kLost = "Нет связи с брокером MQTT: ";
  static constexpr std::string_view kBack = "Связь с брокером MQTT восстановлена";
  // A try failed or the connection dropped: the text, on the first failure of an outage only.
  std::optional<std::string> failed(const std::string& brokerName);
  // Connected: the text when an outage was told.
  std::optional<std::string> connected();

 private:
  bool outage_ = false;
};

// What the operator is told of readings a full outbox let go unpublished: the first loss at
// once, then the count so far at most once a minute while it grows, and the total when the
// connection is back (then the count starts again).
class DropNotices {
 public:
  static constexpr std::int64_t kIntervalMs = schedule::kDroppedReadingsNoticeMs;
  static constexpr std::string_view kGrowing = "Очередь MQTT переполнена: не опубликовано старых показаний: ";
  static constexpr std::string_view kTotal =
      "Связь с брокером MQTT восстановлена; за время обрыва не опубликовано старых показаний: ";

  explicit DropNotices(std::int64_t intervalMs = kIntervalMs) : intervalMs_(intervalMs) {}
  // `newlyDropped` more went (0: none since the last call) at `nowMs` on a steady clock.
  std::optional<std::string> dropped(std::size_t newlyDropped, std::int64_t nowMs);
  // The broker is back: the total when readings went.
  std::optional<std::string> connected();

 private:
  std::int64_t intervalMs_;
  std::size_t total_ = 0;
  std::size_t told_ = 0;
  std::int64_t toldAtMs_ = 0;
};

}  // namespace inc
