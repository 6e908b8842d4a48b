#include "core/config/station_settings.h"

namespace inc {

void applySettings(const Settings& s, Station& station) {
  Options& o = station.options;
  o.T1AlarmEnabled = s.Alarm.T1_enable;
  o.T2AlarmEnabled = s.Alarm.T2_enable;
  o.HmAlarmEnabled = s.Alarm.HM_enable;
  o.NoDataAlarmEnabled = s.ComPort1.SignalOffData;
  o.NoDataSoundEnabled = s.ComPort1.SignalOffDataSound;
  o.RoundTemperatures = s.Temperature.Okruglenie;
  o.FloatingWindowEnabled = s.Temperature.ShowWindow;
  o.AlarmSoundName = s.Alarm.Sound;
  o.SaveIntervalMinutes = s.LogFile.Time;

  AlarmBands& b = station.bands;
  b.T1High = s.Alarm.T1_HI;
  b.T1Low = s.Alarm.T1_LOW;
  b.T2High = s.Alarm.T2_HI;
  b.T2Low = s.Alarm.T2_LOW;
  b.HmHigh = s.Alarm.T3_HI;
  b.HmLow = s.Alarm.T3_LOW;

  station.params = s.Eeprom;
}

void collectClosingSettings(const Station& station, Settings& s) {
  const AlarmBands& b = station.bands;
  s.Alarm.T1_HI = b.T1High;
  s.Alarm.T1_LOW = b.T1Low;
  s.Alarm.T2_HI = b.T2High;
  s.Alarm.T2_LOW = b.T2Low;
  s.Alarm.T3_HI = b.HmHigh;
  s.Alarm.T3_LOW = b.HmLow;
  s.Alarm.Sound = station.options.AlarmSoundName;
  s.Eeprom = station.params;
}

}  // namespace inc
