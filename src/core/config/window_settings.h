#pragma once
// Between the configuration file's settings and the state the main window owns besides the
// station (whose part is in core/station/station_settings.h): the chart, the window's place,
// the colours and the periodic save's timer.
#include "core/config/settings.h"
#include "core/graph/chart_presenter.h"

namespace inc {

// Start-up of the main window, the chart's part, in the order the start-up sequence takes it:
// the output curve's check box (its edits enabled with it); the positions of ScrollBarGainY,
// ScrollBarPosY and ScrollBarXScale, each running its change handling when it differs from the
// bar's current position; the colours; the output curve's texts; then the chart's X range and
// Y band from the three positions.
void applyChartSettings(const Settings& settings, ChartPresenter& graph);

// Closing, the chart's part: the output curve's check box, the three scroll bar positions and
// the output curve's texts as they stand.
void collectChartSettings(const ChartPresenter& graph, Settings& settings);

// The main window as closing finds it.
struct WindowState {
  int top = 0, left = 0, width = 0, height = 0;
  bool maximized = false, minimized = false;
  bool isNormal() const { return !maximized && !minimized; }
};
// "Top" and "Left" always; "Width" and "Height" only in the normal state, so that a maximised
// window keeps its last normal size; "InitMax".
void recordWindowState(const WindowState& window, FormSettings& form);

// The stored colours as the chart takes them.
ChartColors chartColorsOf(const ColorSettings& colors);

// TimerSaveFile's interval for SaveIntervalMinutes; 0 means the timer is off (0 minutes, or a
// value no timer can hold: below 0). Very long intervals are held at the longest a timer takes.
int saveTimerIntervalMs(int minutes);

}  // namespace inc
