#pragma once
// How often the core's timers and retries run. The platform owns the timers; these are their
// paces, in one place for the window, the headless monitor and the tests. What only one face or
// adapter times stays beside it: the tray icon's watch for a notification area
// (gui/tray_icon.h), the monitor's quiet time for a repeated warning and its count of dropped
// lines (headless/monitor.cpp), the MQTT client's keep-alive and network loop
// (platform/mqtt_client.cpp), the dashboard server's client check (platform/http_server.cpp).
namespace inc::schedule {

// TimerSignalOFFData: no byte for this long is "no data".
inline constexpr int kWatchdogMs = 3000;
// TimerAlarm: the blinking phase of the value panels and the alarm balloons.
inline constexpr int kAlarmTickMs = 700;
// TimerAlarmSound before start-up gives it the TimeSound pace.
inline constexpr int kFirstAlarmSoundMs = 1000;
// A port that failed while open is tried again this often.
inline constexpr int kReconnectMs = 5000;
// With saving off, a daily-file write at the 100000-line limit that failed is tried again no
// sooner than this: the log keeps growing past the limit meanwhile and nothing is lost.
inline constexpr int kCapacityRetrySeconds = 60;

// MQTT: the delay before the next try to reach the broker, from the first, doubling up to the
// last; and how often a growing count of readings the full outbox let go is told.
inline constexpr int kBrokerRetryFirstMs = 1000;
inline constexpr int kBrokerRetryMaxMs = 30000;
inline constexpr int kDroppedReadingsNoticeMs = 60'000;

}  // namespace inc::schedule
