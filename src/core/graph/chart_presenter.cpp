/*
 * Turns a window of reading-log lines into chart curves and answers the operator's scrolling,
 * scaling, pointer and colour actions. Building has two stages: showWindowEndingAt settles labels,
 * line numbers and errors at once and leaves a request, which fillCurves consumes when the chart
 * is next looked at. pointerAt maps a pixel back to a log line through the window ends that the
 * last build stored. The scratch strings line_ and text_ and the buffer emptyLines_ are shared
 * between methods, so a caller can't expect them to survive a nested call.
 */
#include "core/graph/chart_presenter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace inc {
namespace {

constexpr long kSlots = static_cast<long>(ValueArrays::kSlots);
constexpr Rgb kBlack = 0;

// Rounds to the nearest integer, a half to the even neighbour; far-off values are held at a
// bound that no line index reaches.
long long roundHalfEven(double v) {
  // NaN and infinities become 0, and the clamp keeps the cast inside long long. In the default
  // rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -1e12, 1e12);
  return static_cast<long long>(std::nearbyint(v));
}

}  // namespace

// The builder captures this, and the port pointers may point at the object's own null ports, so
// the presenter must stay where it was constructed. Colours and ranges are applied here already,
// which means a given display is called during construction.
ChartPresenter::ChartPresenter(Deps deps, NumberFormat format)
    : deps_(deps), format_(format), chart_(format), display_(deps.display ? deps.display : &nullDisplay_) {
  if (deps_.log == nullptr || deps_.values == nullptr)
    throw std::invalid_argument("ChartPresenter needs the reading log and its value arrays");
  line_.reserve(256);
  text_.reserve(256);
  beginLabel_.caption.reserve(16);
  beginLabel_.hint.reserve(16);
  endLabel_.caption.reserve(16);
  endLabel_.hint.reserve(16);
  chart_.setCurveColor(kCurveCrossV, kBlack);
  chart_.setCurveColor(kCurveCrossH, kBlack);
  applyColors(ChartColors{});
  // With the initial positions the X range ends at 100 + 50 = 150 and the value band runs from
  // (120 - 80) - 10 = 30 to 30 + (100 - 80) = 50.
  applyScrollBarsAtStart(kXScaleInitial, kPosYInitial, kGainYInitial);
  chart_.setCurveBuilder([this] { fillCurves(); });
}

void ChartPresenter::lineText(long long index, std::string& out) const {
  if (index < 0) {
    out.clear();
  } else {
    deps_.log->copyLine(static_cast<std::size_t>(index), out);
  }
}

// ---- curve building ------------------------------------------------------------------------

void ChartPresenter::showWindowEndingAt(long a) {
  // A returned failure and a thrown exception end in the same status text, so callers get neither.
  try {
    if (!buildCurves(a)) display_->setStatusText(kBuildError);
  } catch (const std::exception&) {
    display_->setStatusText(kBuildError);
  }
}

// A display that shows no readings leaves the label as it was. The line's text passes through
// line_, overwriting what was there.
void ChartPresenter::setTimeLabel(TimeLabel& label, long line, bool begin) {
  if (!display_->showsReadings()) return;
  lineText(line, line_);
  label.caption = get_time(line_);
  label.hint = get_date(line_);
  if (begin) {
    display_->setLabelBeginPoint(label.caption, label.hint);
  } else {
    display_->setLabelEndPoint(label.caption, label.hint);
  }
}

Status ChartPresenter::buildCurves(long a) {
  // The offset is read first and on every call: while it is not a number nothing changes.
  const auto offset = format_.parseDouble(outputOffsetText_);
  if (!offset) return Failure{"the output curve's offset is no number"};
  const long w = windowLength();
  setTimeLabel(endLabel_, a, false);
  newestLine_ = a;
  firstLine_ = a;
  const long first = a - w + 1;
  if (a - w - 1 > 0) {
    setTimeLabel(beginLabel_, first, true);
    firstLine_ = first;
  }
  // Only lines with slots can be drawn; of those, empty lines are skipped.
  CurveRequest r;
  r.first = first;
  r.lo = std::max(first, 0L);
  r.hi = std::min(a, kSlots - 1);
  r.t1 = showT1_, r.t2 = showT2_, r.t3 = showT3_, r.hm = showHm_;
  r.output = outputCurveShown_;
  r.offset = *offset;
  if (r.output) r.height = format_.parseDouble(outputHeightText_);
  // A newer request replaces one not yet filled, so a burst of rebuilds costs one fill, for the
  // last window.
  request_ = r;
  chart_.markCurvesStale();
  // The height is read at the first drawn point; its failure is told now, not at the paint.
  if (r.output && !r.height && windowHasDrawnLine(r.lo, r.hi))
    return Failure{"the output curve's height is no number"};
  return {};
}

// Stops at the first chunk holding a line that is not marked empty; an empty range gives false. It
// writes to emptyLines_, which fillCurves marks afresh for itself.
bool ChartPresenter::windowHasDrawnLine(long lo, long hi) {
  constexpr long kChunk = 64;  // the first line is nearly always drawn: look at few at a time
  for (long k = lo; k <= hi; k += kChunk) {
    const auto n = static_cast<std::size_t>(std::min(kChunk, hi - k + 1));
    deps_.log->markEmptyLines(static_cast<std::size_t>(k), std::span(emptyLines_.data(), n));
    if (std::find(emptyLines_.begin(), emptyLines_.begin() + static_cast<long>(n), 0) !=
        emptyLines_.begin() + static_cast<long>(n))
      return true;
  }
  return false;
}

// Taking the request out first makes a second run without a new request do nothing, leaving the
// curves as they are. The crosshair curves are not cleared, since pointerAt owns them.
void ChartPresenter::fillCurves() {
  if (!request_) return;
  const CurveRequest r = *request_;
  request_.reset();
  for (int c : {kCurveT1, kCurveT2, kCurveT3, kCurveOutput, kCurveHm}) chart_.Clear(c);
  if (r.hi < r.lo) return;
  deps_.log->markEmptyLines(static_cast<std::size_t>(r.lo),
                            std::span(emptyLines_.data(), static_cast<std::size_t>(r.hi - r.lo + 1)));
  const ValueArrays& v = *deps_.values;
  for (long k = r.lo; k <= r.hi; ++k) {
    if (emptyLines_[static_cast<std::size_t>(k - r.lo)]) continue;
    const double x = static_cast<double>(k - r.first);
    const auto s = static_cast<std::size_t>(k);
    if (r.t1) chart_.AddPoint(kCurveT1, x, v.T1Values[s]);
    if (r.t2) chart_.AddPoint(kCurveT2, x, v.T2Values[s]);
    if (r.t3) chart_.AddPoint(kCurveT3, x, v.T3Values[s]);
    if (r.hm) chart_.AddPoint(kCurveHm, x, v.HmValues[s]);
    if (r.output) {
      // The points of this line added so far stay, as they would when drawing stopped here.
      if (!r.height) return;
      // With offset 38 and height 0.5, a slot value of 0 draws at 38 and a value of 1 at 38.5.
      chart_.AddPoint(kCurveOutput, x, r.offset + *r.height * v.OutFlagValues[s]);
    }
  }
}

// The points change only at the next rebuild, which copies this switch into its request.
void ChartPresenter::showOutputCurve(bool checked) {
  outputCurveShown_ = checked;
  display_->setOutputCurveEditsEnabled(checked);
}

char ChartPresenter::outputCurveEditKey(char key) const {
  return (key == '.' || key == ',') ? format_.separator() : key;
}

// ---- navigation and scaling ----------------------------------------------------------------

void ChartPresenter::resetScale() {
  // The first call makes sure the second is not ignored as equal to the current scale.
  chart_.SetScale(100);
  // Ending just above 100 matters: at exactly 100 the chart widens its ranges to the data when
  // painting, which would undo the value band, and it could not be panned.
  chart_.SetScale(101);
}

void ChartPresenter::clearAllCurves() {
  request_.reset();  // a window not yet filled is emptied as well
  for (int i = 0; i < ChartModel::kCurveCount; ++i) chart_.Clear(i);
}

void ChartPresenter::applyScrollBarsAtStart(int xScale, int posY, int gainY) {
  xScalePos_ = std::clamp(xScale, 0, kXScaleMax);
  // The X range goes first because setValueBand ends by resetting the scale, which then sees both
  // new ranges.
  chart_.setMaxXValue(windowLength());
  setValueBand(posY, gainY);
}

void ChartPresenter::setValueBand(int posY, int gainY) {
  try {
    posYPos_ = std::clamp(posY, 0, kPosYMax);
    gainYPos_ = std::clamp(gainY, 0, kGainYMax);
    // The minimum must be set before the maximum, which is computed from it. The positions let it
    // run from 110 down to -10.
    chart_.setMinYValue((120 - posYPos_) - 10);
    int span = 100 - gainYPos_;
    // At the top gain position, 100, the span would be 0; one unit keeps the band from collapsing.
    if (span <= 0) span = 1;
    chart_.setMaxYValue(chart_.MinYValue() + span);
    resetScale();
  } catch (const std::exception&) {
    display_->setStatusText(kScaleError);
  }
}

void ChartPresenter::setWindowLength(int position) {
  try {
    xScalePos_ = std::clamp(position, 0, kXScaleMax);
    chart_.setMaxXValue(windowLength());
    resetScale();
    // The bar's page step is the position itself, without the 50 extra lines of the window.
    display_->setAllGrafLargeChange(xScalePos_);
  } catch (const std::exception&) {
    display_->setStatusText(kScaleError);
  }
}

void ChartPresenter::scrollLogTo(int position, int maximum) {
  const long n = static_cast<long>(deps_.log->lineCount());
  long pos = position;
  if (n - 1 < pos) pos = n - 1;
  if (pos <= 0) return;  // also every move of the bar over an emptied log
  // The distance from the bar's end becomes the distance from the newest line: with 1000 lines,
  // maximum 999 and position 500 the window ends at 999 - (999 - 500) = 500.
  showWindowEndingAt(n - 1 - (maximum - pos));
}

void ChartPresenter::logBarMoved(int position, int maximum) {
  try {
    const long n = static_cast<long>(deps_.log->lineCount());
    // While the log has more lines than the bar's maximum covers, the hint stays as it was.
    if (n - 1 > maximum) return;
    lineText(position, text_);
    text_ += "\r\nстрока ";
    text_ += std::to_string(position);
    text_ += ", всего ";
    text_ += std::to_string(n);
    display_->setAllGrafHint(text_);
  } catch (const std::exception&) {
    display_->setStatusText(kGeneralError);
  }
}

// Only stores the switch for the next rebuild. Other curves are ignored here; the output curve is
// switched by showOutputCurve.
void ChartPresenter::showCurve(Curve curve, bool shown) {
  switch (curve) {
    case kCurveT1: showT1_ = shown; break;
    case kCurveT2: showT2_ = shown; break;
    case kCurveT3: showT3_ = shown; break;
    case kCurveHm: showHm_ = shown; break;
    default: break;
  }
}

bool ChartPresenter::curveShown(Curve curve) const {
  switch (curve) {
    case kCurveT1: return showT1_;
    case kCurveT2: return showT2_;
    case kCurveT3: return showT3_;
    case kCurveHm: return showHm_;
    default: return false;
  }
}

void ChartPresenter::toggleDetails() { chart_.setDetails(!chart_.Details()); }

void ChartPresenter::tellLogLine(std::size_t caretLine) {
  try {
    display_->setStatusText("Строка " + std::to_string(caretLine + 1));
  } catch (const std::exception&) {
    display_->setStatusText(kGeneralError);
  }
}

// ---- cursor readout ------------------------------------------------------------------------

void ChartPresenter::showLineInFloatingWindow(long long index) {
  lineText(index, line_);
  const std::string time = get_time(line_);
  const std::string t1 = "T1=" + get_T1(line_);
  const std::string t2 = "T2=" + get_T2(line_);
  const std::string t3 = "T3=" + get_T3(line_);
  floating_->setLineTexts(time, t1, t2, t3);
}

void ChartPresenter::pointerAt(int x, int y) {
  try {
    const ChartPoint v = chart_.PointToValue(x, y);

    const Display::ScreenPoint frame = display_->mainWindowFramePos();
    const int h = floating_->windowHeight();
    // The window goes above the pointer when there is room, otherwise below: for h = 60, y = 100
    // gives frame.y + 75 and y = 40 gives frame.y + 100.
    floating_->moveTo(frame.x + x + 20, y > h ? frame.y + y - 25 : frame.y + y + h);

    // Clearing comes before the switch is tested, so a crosshair turned off disappears with the
    // next pointer move.
    chart_.Clear(kCurveCrossV);
    chart_.Clear(kCurveCrossH);
    if (crosshair_) {
      // Held inside the ranges: over the margins a line outside them would make a chart at
      // scale 100 widen its ranges with every movement, further each time.
      const double cx = std::clamp(v.x, chart_.MinXValue(), std::max(chart_.MinXValue(), chart_.MaxXValue()));
      const double cy = std::clamp(v.y, chart_.MinYValue(), std::max(chart_.MinYValue(), chart_.MaxYValue()));
      chart_.AddPoint(kCurveCrossV, cx, chart_.MinYValue());
      chart_.AddPoint(kCurveCrossV, cx, chart_.MaxYValue());
      chart_.AddPoint(kCurveCrossH, 0, cy);
      chart_.AddPoint(kCurveCrossH, chart_.MaxXValue(), cy);
    }

    text_.clear();
    format_.appendFixed(text_, v.y, 2, 3);
    floating_->setValueText(text_);

    const long long r = roundHalfEven(v.x);
    // A line before the first one is no line: such positions (left of a short log's points)
    // are served like every other position without a line.
    if (firstLine_ + r < newestLine_ && firstLine_ + r >= 0) {
      const long long line = firstLine_ + r;
      lineText(line, text_);
      text_ += "    Стр. ";
      text_ += std::to_string(line + 1);
      readout_ = text_;
      display_->setCurrentStr(readout_);
      showLineInFloatingWindow(line);
      if (*floatingEnabled_) floating_->setShown(true);
    } else {
      const long long w = roundHalfEven(chart_.MaxXValue());
      const long long line = newestLine_ - w + 1 + r;
      if (line >= 0) {
        showLineInFloatingWindow(line);
        if (*floatingEnabled_) floating_->setShown(true);
      } else {
        floating_->setShown(false);
      }
      readout_.clear();
      format_.appendFixed(readout_, v.y, 2, 1);
      display_->setCurrentStr(readout_);
    }
  } catch (const std::exception&) {
    display_->setStatusText(kFloatingError);
  }
}

void ChartPresenter::pointerLeft() { floating_->setShown(false); }

// ---- colours -------------------------------------------------------------------------------

int ChartPresenter::curveOf(ColorTarget target) {
  switch (target) {
    case ColorTarget::T1: return kCurveT1;
    case ColorTarget::T2: return kCurveT2;
    case ColorTarget::T3: return kCurveT3;
    case ColorTarget::HM: return kCurveHm;
    case ColorTarget::Nagrev: return kCurveOutput;
    case ColorTarget::Fon:
    case ColorTarget::Gird: break;
  }
  return -1;
}

Rgb ChartPresenter::currentColor(ColorTarget target) const {
  if (target == ColorTarget::Fon) return chart_.backgroundColor();
  if (target == ColorTarget::Gird) return chart_.ColorGrid();
  const int curve = curveOf(target);
  return curve < 0 ? kBlack : chart_.curve(curve).color;
}

void ChartPresenter::applyColor(ColorTarget target, Rgb color) {
  if (target != ColorTarget::Nagrev) display_->setLegendColor(target, color);
  // Background and grid are handled first, so the last branch gets a real curve number from
  // curveOf.
  if (target == ColorTarget::Fon) {
    chart_.setBackgroundColor(color);
  } else if (target == ColorTarget::Gird) {
    chart_.setColorGrid(color);
  } else {
    chart_.setCurveColor(curveOf(target), color);
  }
}

void ChartPresenter::applyColors(const ChartColors& colors) {
  ChartColors c = colors;
  // The mask keeps the low 24 bits, so 0xFF102030 becomes 0x102030.
  for (ColorTarget t : kAllColorTargets) applyColor(t, c[t] & 0xFFFFFF);
}

ChartColors ChartPresenter::colors() const {
  ChartColors c;
  for (ColorTarget t : kAllColorTargets) c[t] = currentColor(t);
  return c;
}

void ChartPresenter::chooseColor(ColorTarget target) {
  try {
    const auto chosen = colorDialog_->chooseColor(currentColor(target));
    if (!chosen) return;
    const Rgb c = *chosen & 0xFFFFFF;
    // The colour is applied before it is written, so if writing throws, the chart keeps the new
    // colour and the status text reports the error.
    applyColor(target, c);
    settings_->writeInteger(kColorSection, colorKey(target), static_cast<long long>(c));
  } catch (const std::exception&) {
    display_->setStatusText(kGeneralError);
  }
}

}  // namespace inc
