/*
 * Copies values between the settings read from the configuration file and the objects in use while
 * the program runs: the station, the chart and the main window's state. The apply functions carry
 * them out at start; the collect functions and recordWindowState bring current values back into a
 * settings object. A value that travels both ways must use the same pair of members in each
 * direction, as the T3 alarm limits do with the Hm bands.
 */
#include "core/config/station_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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
  station.setTimeSound(s.Alarm.TimeSound);

  AlarmBands& b = station.bands;
  b.T1High = s.Alarm.T1_HI;
  b.T1Low = s.Alarm.T1_LOW;
  b.T2High = s.Alarm.T2_HI;
  b.T2Low = s.Alarm.T2_LOW;
  b.HmHigh = s.Alarm.T3_HI;
  b.HmLow = s.Alarm.T3_LOW;

  station.params = s.Eeprom;
}

void applyChartSettings(const Settings& s, GraphView& graph) {
  graph.ChBoxGrafNagrevClick(s.Form.ChBoxGrafNagrev);

  // Setting a bar's position runs its change handling only when the position changes; both
  // vertical bars share one handler, which reads the two positions as they stand.
  const ScrollBarSettings& bars = s.ScrollBar;
  // The second call takes the gain back from the chart, not from the settings, so it works with
  // whatever position the first call left there.
  if (bars.GainY != graph.gainYPosition()) graph.ScrollBarGainYChange(graph.posYPosition(), bars.GainY);
  if (bars.PosY != graph.posYPosition()) graph.ScrollBarGainYChange(bars.PosY, graph.gainYPosition());
  if (bars.XScale != graph.xScalePosition()) graph.ScrollBarXScaleChange(bars.XScale);

  graph.applyColors(chartColorsOf(s.Color));
  graph.EdOfsetNagreCurve = bars.OfsetNagreCurve;
  graph.EdHeightNagreCurve = bars.HeightNagreCurve;
  graph.applyScrollBarsAtStart(graph.xScalePosition(), graph.posYPosition(), graph.gainYPosition());
}

// Members not assigned here keep what `s` already held, so a fresh Settings would hand its
// defaults to the writer for all the others.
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

void collectChartSettings(const GraphView& graph, Settings& s) {
  s.Form.ChBoxGrafNagrev = graph.ChBoxGrafNagrev;
  s.ScrollBar.GainY = graph.gainYPosition();
  s.ScrollBar.PosY = graph.posYPosition();
  s.ScrollBar.XScale = graph.xScalePosition();
  s.ScrollBar.OfsetNagreCurve = graph.EdOfsetNagreCurve;
  s.ScrollBar.HeightNagreCurve = graph.EdHeightNagreCurve;
}

void recordWindowState(const WindowState& w, FormSettings& form) {
  form.Top = w.top;
  form.Left = w.left;
  if (w.isNormal()) {
    form.Width = w.width;
    form.Height = w.height;
  }
  form.InitMax = w.maximized;
}

// The mask also settles negative input: a stored -1 becomes 0xFFFFFF, which is white.
ChartColors chartColorsOf(const ColorSettings& c) {
  // Only the low 24 bits are a colour.
  const auto rgb = [](int v) { return static_cast<Rgb>(static_cast<std::uint32_t>(v) & 0xFFFFFFu); };
  ChartColors out;
  out.T1 = rgb(c.T1);
  out.T2 = rgb(c.T2);
  out.T3 = rgb(c.T3);
  out.HM = rgb(c.HM);
  out.Nagrev = rgb(c.Nagrev);
  out.Fon = rgb(c.Fon);
  out.Gird = rgb(c.Gird);
  return out;
}

int saveTimerIntervalMs(int minutes) {
  if (minutes <= 0) return 0;
  constexpr std::int64_t kMinute = 60000;
  // The product is formed in 64 bits: 35791 minutes give 2147460000 ms and fit an int, while 35792
  // would give 2147520000 and are held at 2147483647.
  return static_cast<int>(std::min<std::int64_t>(minutes * kMinute, std::numeric_limits<int>::max()));
}

}  // namespace inc
