/*
 * Carries settings into the station and back by editing copies of its state and handing them over
 * whole.
 */
#include "core/station/station_settings.h"

#include "core/config/setting_keys.h"

namespace inc {

void applySettings(const Settings& s, Station& station) {
  // Starting from the current options keeps any field that applyToOptions leaves alone.
  Options options = station.options();
  applyToOptions(s, options);
  station.applyOptions(options);
  station.setTimeSound(s.Alarm.TimeSound);
  AlarmBands bands = station.bands();
  applyToBands(s, bands);
  station.applyBands(bands);
  station.restoreParams(s.Eeprom);
}

void collectClosingSettings(const Station& station, Settings& s) {
  collectFromStation(station.options(), station.bands(), s);
  s.Eeprom = station.params();
}

}  // namespace inc
