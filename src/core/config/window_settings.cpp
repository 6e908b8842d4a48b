#include "core/config/window_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

void collectChartSettings(const ChartPresenter& graph, Settings& s) {
  s.Form.ChBoxGrafNagrev = graph.outputCurveShown();
  s.ScrollBar.GainY = graph.gainYPosition();
  s.ScrollBar.PosY = graph.posYPosition();
  s.ScrollBar.XScale = graph.xScalePosition();
  s.ScrollBar.OfsetNagreCurve = graph.outputCurveOffsetText();
  s.ScrollBar.HeightNagreCurve = graph.outputCurveHeightText();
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
