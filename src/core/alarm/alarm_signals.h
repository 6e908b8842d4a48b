#pragma once
// The fixed parts of the alarm signalling: the balloon, and the pace of the alarm sound.
namespace inc {

inline constexpr const char* kAlarmBalloonText = "За пределами допустимых значений!";
inline constexpr int kAlarmBalloonSeconds = 10;

// TimerAlarmSound's interval for TimeSound seconds; 0 (the timer does not run) for 0 or less.
// Very long paces are held at the longest a timer takes.
int alarmSoundIntervalMs(int seconds);

}  // namespace inc
