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
  void BuildCurves(long a);
  // Fills the curves of the last BuildCurves now: before the log's lines or the value arrays
  // change other than by an appended reading.
  void settleCurves() { chart_.settleCurves(); }
  int windowLength() const { return xScalePos_ + kWindowExtra; }
  void ChBoxGrafNagrevClick(bool checked);
  // Key filter of both output curve edits: either decimal mark becomes the program's own.
  char EdOfsetNagreCurveKeyPress(char key) const;

  // ---- navigation and scaling ----
  // Start-up: the chart's X range from the window length, then the Y bars as they change.
  void applyScrollBarsAtStart(int xScale, int posY, int gainY);
  // Either vertical bar moved: the Y range from both positions, the operator's zoom undone.
  void ScrollBarGainYChange(int posY, int gainY);
  // The window length: the X range at once, the curves at the next rebuild.
  void ScrollBarXScaleChange(int position);
  // A scroll action on the whole-log bar, with the position the bar holds at that moment and
  // its maximum: rebuilds the window that ends at that line (nothing at position 0 or below,
  // nothing over an emptied log).
  void ScrollBarAllGrafScroll(int position, int maximum);
  // Any change of the whole-log bar's position: its hint names the line under the thumb.
  void ScrollBarAllGrafChange(int position, int maximum);
  // The X range as a change of the window length sets it, without moving the bar (Open).
  void refreshXRange() { ScrollBarXScaleChange(xScalePos_); }
  // All seven curves emptied; the chart repaints once (Clear).
  void clearAllCurves();
  void SpBtnDetailsClick();
  // A click into the reading log's text: the caret's line (0-based) into the status bar.
  void Memo1Click(std::size_t caretLine);
  int xScalePosition() const { return xScalePos_; }
  int posYPosition() const { return posYPos_; }
  int gainYPosition() const { return gainYPos_; }

  // ---- cursor readout ----
  // The pointer at (x, y) in the chart's pixels: crosshair, LbCurrentStr, floating window.
  void GraphM1MouseMove(int x, int y);
  // "Окно Т" toggles the option FloatingWindowEnabled; its check mark is the option itself. The
  // option lives in the station's options, which the settings dialog sets too: the station hands
  // it over here for the presenter's lifetime.
  void holdFloatingWindowOption(bool& option) { floatingEnabled_ = &option; }
  void PMenuWindowClick() { *floatingEnabled_ = !*floatingEnabled_; }
  bool PMenuWindow() const { return *floatingEnabled_; }
  // The pointer over the main window's own surface: the floating window hides.
  void FormMouseMove();

  // ---- colours and output choice ----
  // The stored colours at start-up: curves, background, grid and the legend.
  void applyColors(const ChartColors& colors);
  ChartColors colors() const;
  // The colour dialog with the current colour; on OK the colour is applied and written to
  // the configuration file at once, on Cancel nothing happens.
  void chooseColor(ColorTarget target);
  void LbColorT1Click() { chooseColor(ColorTarget::T1); }
  void LbColorT2Click() { chooseColor(ColorTarget::T2); }
  void LbColorT3Click() { chooseColor(ColorTarget::T3); }
  void LbHmColorClick() { chooseColor(ColorTarget::HM); }
  void N10Click() { chooseColor(ColorTarget::Nagrev); }
  void LbColorFonClick() { chooseColor(ColorTarget::Fon); }
  void LbGirdColorClick() { chooseColor(ColorTarget::Gird); }
  // The output whose flag the chart's output curve shows; the decoder and Open read it.
  void PmenuNagrevClick() { outputChoice_ = OutputChoice::WaterHeating; }
  void PmenuHumidityClick() { outputChoice_ = OutputChoice::Humidity; }
  bool PmenuHumidity() const { return outputChoice_ == OutputChoice::Humidity; }
  OutputChoice outputChoice() const { return outputChoice_; }

  // State the handlers share, under the program's names.
  struct TimeLabel {
    std::string caption = "00:00:00";
    std::string hint;
  };
  // The time labels as last shown; a display that shows no readings gets none.
  TimeLabel LabelBeginPoint, LabelEndPoint;
  long WindowNewestLine = -1;
  long WindowFirstLine = -1;
  std::string LbCurrentStr = std::string(55, ' ');
  std::string EdOfsetNagreCurve{kOfsetNagreCurveInitial};
  std::string EdHeightNagreCurve{kHeightNagreCurveInitial};
  bool ChBoxGrafNagrev = false;
  // Check items of PopupMenuCurves; they toggle themselves and are read at the next rebuild.
  bool PMenuT1 = true, PMenuT2 = true, PMenuT3 = true, PMenuHm = true;
  bool PMenuPerekrestie = false;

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
