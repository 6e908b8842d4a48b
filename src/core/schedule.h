#pragma once
// How often the program's timers run. The platform owns the timers; these are their paces,
// in one place for the window, the headless monitor and the tests.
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

}  // namespace inc::schedule
