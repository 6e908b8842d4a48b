#include "core/config/window_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/config/setting_keys.h"

namespace inc {

void applyChartSettings(const Settings& s, ChartPresenter& graph) {
  graph.showOutputCurve(s.Form.ChBoxGrafNagrev);

  // Setting a bar's position runs its change handling only when the position changes; both
  // vertical bars share one handler, which reads the two positions as they stand.
  const ScrollBarSettings& bars = s.ScrollBar;
  if (bars.GainY != graph.gainYPosition()) graph.setValueBand(graph.posYPosition(), bars.GainY);
  if (bars.PosY != graph.posYPosition()) graph.setValueBand(bars.PosY, graph.gainYPosition());
  if (bars.XScale != graph.xScalePosition()) graph.setWindowLength(bars.XScale);

  graph.applyColors(chartColorsOf(s.Color));
  graph.setOutputCurveOffsetText(bars.OfsetNagreCurve);
  graph.setOutputCurveHeightText(bars.HeightNagreCurve);
  graph.applyScrollBarsAtStart(graph.xScalePosition(), graph.posYPosition(), graph.gainYPosition());
}

void collectChartSettings(const ChartPresenter& graph, Settings& s) { collectFromChart(graph, s); }

void recordWindowState(const WindowState& w, FormSettings& form) {
  Settings s;
  s.Form = form;
  collectFromWindow(w, s);
  form = s.Form;
}

ChartColors chartColorsOf(const ColorSettings& c) {
  // Only the low 24 bits are a colour.
  ChartColors out;
  for (ColorTarget t : kAllColorTargets)
    out[t] = static_cast<Rgb>(static_cast<std::uint32_t>(c[t]) & 0xFFFFFFu);
  return out;
}

int saveTimerIntervalMs(int minutes) {
  if (minutes <= 0) return 0;
  constexpr std::int64_t kMinute = 60000;
  return static_cast<int>(std::min<std::int64_t>(minutes * kMinute, std::numeric_limits<int>::max()));
}

}  // namespace inc
