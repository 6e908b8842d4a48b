#pragma once
// The presenter of the main window's chart: it draws nothing itself (the chart widget paints its
// ChartModel) but holds and drives everything around it: the curves built from the reading log
// for a window of lines, the scroll bars that choose the window and the value band, the readout
// under the pointer with the floating window, the colours and the popup menus. Station owns one
// and forwards the main window's chart handlers to it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/graph/chart_colors.h"
#include "core/graph/chart_model.h"
#include "core/graph/graph_ports.h"
#include "core/log/reading_log.h"
#include "core/ports.h"
#include "core/result.h"
#include "core/text/number_format.h"

namespace inc {

class ChartPresenter {
 public:
  // Curve numbers on the chart; the order is also the drawing order.
  enum Curve : int {
    kCurveT1 = 0,
    kCurveT2 = 1,
    kCurveT3 = 2,
    kCurveOutput = 3,
    kCurveCrossV = 4,
    kCurveCrossH = 5,
    kCurveHm = 6,
  };

  // The scroll bars' ranges and first positions.
  static constexpr int kXScaleMax = 5000, kXScaleInitial = 100;
  static constexpr int kPosYMax = 120, kPosYInitial = 80;
  static constexpr int kGainYMax = 100, kGainYInitial = 80;
  // The output curve's offset and height fields' first texts.
  static constexpr std::string_view kOfsetNagreCurveInitial = "38,0";
  static constexpr std::string_view kHeightNagreCurveInitial = "0,5";
  static constexpr int kWindowExtra = 50;  // W = position of ScrollBarXScale + 50
  static constexpr int kMaxWindow = kXScaleMax + kWindowExtra;

  static constexpr std::string_view kBuildError = "Ошибка при построении графиков!";
  static constexpr std::string_view kScaleError = "Ошибка масштабирования!";
  static constexpr std::string_view kFloatingError = "Ошибка плавающего окна!";
  static constexpr std::string_view kGeneralError = "Ошибка!";

  struct Deps {
    ReadingLog* log = nullptr;
    const ValueArrays* values = nullptr;
    Display* display = nullptr;
  };

  ChartPresenter(Deps deps, NumberFormat format);

  ChartModel& chart() { return chart_; }
  const ChartModel& chart() const { return chart_; }

  void setFloatingWindow(FloatingWindowPort* w) { floating_ = w ? w : &nullFloating_; }
  void setColorDialog(ColorDialogPort* d) { colorDialog_ = d ? d : &nullColorDialog_; }
  void setSettingsStore(ChartSettingsStore* s) { settings_ = s ? s : &nullSettings_; }

  // ---- curve building ----
  // The curves for the window of W lines that ends at line `a` (-1: empty log). The labels,
  // the window's lines and any error are settled at once; the points are filled when the
  // chart is next looked at, from what the log and the switches held at this call.
  void showWindowEndingAt(long a);
  // Fills the curves of the last BuildCurves now: before the log's lines or the value arrays
  // change other than by an appended reading.
  void settleCurves() { chart_.settleCurves(); }
  int windowLength() const { return xScalePos_ + kWindowExtra; }
  // The output curve (its check box): drawn or not, its two edits enabled with it.
  void showOutputCurve(bool shown);
  bool outputCurveShown() const { return outputCurveShown_; }
  // The output curve's offset and height as their edits hold them; read at the next rebuild.
  void setOutputCurveOffsetText(std::string text) { outputOffsetText_ = std::move(text); }
  void setOutputCurveHeightText(std::string text) { outputHeightText_ = std::move(text); }
  const std::string& outputCurveOffsetText() const { return outputOffsetText_; }
  const std::string& outputCurveHeightText() const { return outputHeightText_; }
  // Key filter of both output curve edits: either decimal mark becomes the program's own.
  char outputCurveEditKey(char key) const;
  // The curves the popup menu's check items show or hide, and the crosshair; read at the next
  // rebuild. Curve is one of T1, T2, T3 and Hm.
  void showCurve(Curve curve, bool shown);
  bool curveShown(Curve curve) const;
  void showCrosshair(bool shown) { crosshair_ = shown; }
  bool crosshairShown() const { return crosshair_; }

  // ---- navigation and scaling ----
  // Start-up: the chart's X range from the window length, then the Y bars as they change.
  void applyScrollBarsAtStart(int xScale, int posY, int gainY);
  // Either vertical bar moved (gain, position): the Y range from both positions, the operator's
  // zoom undone.
  void setValueBand(int posY, int gainY);
  // The window length bar: the X range at once, the curves at the next rebuild.
  void setWindowLength(int position);
  // A scroll action on the whole-log bar, with the position the bar holds at that moment and
  // its maximum: rebuilds the window that ends at that line (nothing at position 0 or below,
  // nothing over an emptied log).
  void scrollLogTo(int position, int maximum);
  // Any change of the whole-log bar's position: its hint names the line under the thumb.
  void logBarMoved(int position, int maximum);
  // The X range as a change of the window length sets it, without moving the bar (Open).
  void refreshXRange() { setWindowLength(xScalePos_); }
  // All seven curves emptied; the chart repaints once (Clear).
  void clearAllCurves();
  // The details button: the chart's point marks on or off.
  void toggleDetails();
  // A click into the reading log's text: the caret's line (0-based) into the status bar.
  void tellLogLine(std::size_t caretLine);
  int xScalePosition() const { return xScalePos_; }
  int posYPosition() const { return posYPos_; }
  int gainYPosition() const { return gainYPos_; }

  // ---- cursor readout ----
  // The pointer at (x, y) in the chart's pixels: crosshair, the readout, floating window.
  void pointerAt(int x, int y);
  // The readout of the line under the pointer as last shown (the window's LbCurrentStr).
  const std::string& pointerReadout() const { return readout_; }
  // "Окно Т" toggles the option FloatingWindowEnabled; its check mark is the option itself. The
  // option lives in the station's options, which the settings dialog sets too: the station hands
  // it over here for the presenter's lifetime.
  void holdFloatingWindowOption(bool& option) { floatingEnabled_ = &option; }
  void toggleFloatingWindow() { *floatingEnabled_ = !*floatingEnabled_; }
  bool floatingWindowOn() const { return *floatingEnabled_; }
  // The pointer over the main window's own surface: the floating window hides.
  void pointerLeft();

  // ---- colours and output choice ----
  // The stored colours at start-up: curves, background, grid and the legend.
  void applyColors(const ChartColors& colors);
  ChartColors colors() const;
  // The colour dialog with the current colour; on OK the colour is applied and written to
  // the configuration file at once, on Cancel nothing happens.
  void chooseColor(ColorTarget target);
  // The output whose flag the chart's output curve shows; the decoder and Open read it.
  void chooseOutput(OutputChoice output) { outputChoice_ = output; }
  bool showsHumidityOutput() const { return outputChoice_ == OutputChoice::Humidity; }
  OutputChoice outputChoice() const { return outputChoice_; }

  // ---- what the window shows around the chart, as last shown ----
  struct TimeLabel {
    std::string caption = "00:00:00";
    std::string hint;
  };
  // The time labels under the window's two ends; a display that shows no readings gets none.
  const TimeLabel& beginLabel() const { return beginLabel_; }
  const TimeLabel& endLabel() const { return endLabel_; }
  // The log lines the last rebuild's window covers (-1: none).
  long windowNewestLine() const { return newestLine_; }
  long windowFirstLine() const { return firstLine_; }

 private:
  // What one BuildCurves asked for, kept until the curves are filled.
  struct CurveRequest {
    long first = 0, lo = 0, hi = -1;  // window start; the lines with slots to draw
    bool t1 = true, t2 = true, t3 = true, hm = true, output = false;
    double offset = 0;
    std::optional<double> height;  // none: the output curve stops at its first point
  };
  // A failure when an output curve field the curves need is no number.
  Status buildCurves(long a);
  bool windowHasDrawnLine(long lo, long hi);
  void fillCurves();
  void setTimeLabel(TimeLabel& label, long line, bool begin);
  void lineText(long long index, std::string& out) const;
  void showLineInFloatingWindow(long long index);
  void resetScale();
  static int curveOf(ColorTarget target);
  Rgb currentColor(ColorTarget target) const;
  void applyColor(ColorTarget target, Rgb color);

  Deps deps_;
  NumberFormat format_;
  ChartModel chart_;
  Display* display_;
  NoDisplay nullDisplay_;
  FloatingWindowPort nullFloating_;
  ColorDialogPort nullColorDialog_;
  ChartSettingsStore nullSettings_;
  FloatingWindowPort* floating_ = &nullFloating_;
  ColorDialogPort* colorDialog_ = &nullColorDialog_;
  ChartSettingsStore* settings_ = &nullSettings_;
  bool ownFloatingOption_ = false;  // until the station hands its option over
  bool* floatingEnabled_ = &ownFloatingOption_;
  OutputChoice outputChoice_ = OutputChoice::WaterHeating;

  TimeLabel beginLabel_, endLabel_;
  long newestLine_ = -1;
  long firstLine_ = -1;
  std::string readout_ = std::string(55, ' ');
  std::string outputOffsetText_{kOfsetNagreCurveInitial};
  std::string outputHeightText_{kHeightNagreCurveInitial};
  bool outputCurveShown_ = false;
  bool showT1_ = true, showT2_ = true, showT3_ = true, showHm_ = true;
  bool crosshair_ = false;

  int xScalePos_ = kXScaleInitial;
  int posYPos_ = kPosYInitial;
  int gainYPos_ = kGainYInitial;

  // Reused on every rebuild and pointer move.
  std::string line_;
  std::string text_;
  std::array<std::uint8_t, kMaxWindow> emptyLines_{};
  std::optional<CurveRequest> request_;
};

}  // namespace inc
