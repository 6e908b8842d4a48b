/*
 * Turns received bytes into logged, displayed and alarm-checked readings. receive feeds the frame
 * receiver, which calls back into frameAccepted or crcMismatch; an accepted frame goes through
 * handlePacket to takeReading or takeParameters. takeReading uses the log's line count before the
 * append as the index of the new line, its value slots and its chart position, so these steps must
 * stay in one sequence.
 */
#include "core/station/station.h"

#include <exception>

namespace inc {
namespace {
constexpr const char* kDecodeError = "Ошибка в обработке принятых данных!";
}

// Each optional port left null is pointed at a member object, so the other methods call ports
// without testing them. The log and the clock get no such replacement and must be supplied.
Station::Station(Ports ports, NumberFormat format) : ports_(ports), format_(format) {
  if (ports_.display == nullptr) ports_.display = &nullDisplay_;
  if (ports_.timers == nullptr) ports_.timers = &nullTimers_;
  if (ports_.observer == nullptr) ports_.observer = &nullObserver_;
  if (ports_.serial == nullptr) ports_.serial = &nullSerial_;
  if (ports_.dialogs == nullptr) ports_.dialogs = &nullDialogs_;
  if (ports_.clipboard == nullptr) ports_.clipboard = &nullClipboard_;
  if (ports_.sound == nullptr) ports_.sound = &nullSound_;
  if (ports_.journal == nullptr) ports_.journal = &nullJournal_;
  if (ports_.values == nullptr) {
    ownValues_ = ValueArrays::allocate();
    ports_.values = ownValues_.get();
  }
  values_ = ports_.values;
  line_.reserve(160);
  caption_.reserve(64);
  // Built last because it copies the values and display pointers, which are settled only by the
  // lines above.
  graph_ =
      std::make_unique<ChartPresenter>(ChartPresenter::Deps{ports_.log, values_, ports_.display}, format_);
  graph_->holdFloatingWindowOption(options_.FloatingWindowEnabled);  // "Окно Т" toggles it there
}

Options Station::options() const { return options_; }

void Station::applyOptions(const Options& o) { options_ = o; }

// The watchdog is stopped while frames are handled, so slow handling does not count as silence.
// The no-data latch is cleared only afterwards, so a reading decoded in this call still reports it
// as set.
void Station::receive(std::span<const std::uint8_t> bytes) {
  ports_.timers->stopWatchdog();
  receiver_.receive(bytes, *this);
  ports_.timers->startWatchdog();
  if (latches_.NoDataLatch != 0) {
    latches_.NoDataLatch = 0;  // any byte counts as data
    ports_.observer->latchesChanged(latches_);
  }
}

void Station::frameAccepted(std::uint8_t kind, std::span<const std::uint8_t> payload) {
  mismatchRun_ = 0;
  handlePacket(kind, payload);
}

void Station::crcMismatch() {
  ports_.observer->crcMismatch();
  // One bad frame on a noisy line is no news; three in a row without a good one is.
  if (++mismatchRun_ < kMismatchesBeforeBalloon) return;
  // Starting again from 0 spaces the balloons out: an unbroken run shows one at the 3rd, 6th and
  // 9th mismatch.
  mismatchRun_ = 0;
  ports_.display->showBalloon("Ошибка в данных!", "Три раза подряд не совпала контрольная сумма.", 20);
}

void Station::handlePacket(std::uint8_t kind, std::span<const std::uint8_t> payload) {
  // The kind is the frame's length: the payload of a known kind has that kind's size.
  try {
    switch (static_cast<PacketKind>(kind)) {
      case PacketKind::Telemetry: takeReading(decodeTelemetry(payload.first<kTelemetryBytes>())); break;
      case PacketKind::Parameters: takeParameters(decodeParameters(payload.first<kParameterBytes>())); break;
      default: ports_.observer->packetIgnored(kind); break;
    }
  } catch (const std::exception&) {
    // Catching here lets receive go on to restart the watchdog. Steps done before the throw are
    // not undone: a line already in the journal stays there even if it never reached the log.
    ports_.display->setStatusText(kDecodeError);
  }
}

void Station::takeReading(const Telemetry& t) {
  const std::size_t n = ports_.log->lineCount();
  // After an Open of a longer file the log can already hold more lines than there are slots:
  // such a reading gets a line but no slots, and the capacity rule below clears the log.
  const bool hasSlot = n < ValueArrays::kSlots;
  ValueArrays& v = *values_;

  Reading r;
  r.status = t.status;
  r.outputs = t.outputs;
  r.hm = t.hm;
  r.t3 = celsiusOfTenths(t.t3);
  r.roundTemperatures = options_.RoundTemperatures;
  if (hasSlot) {
    v.HmValues[n] = t.hm;
    v.T3Values[n] = r.t3;
  }

  double t1Tenths, t2Tenths;
  // Any rounding comes before both uses, so the temperature shown and the tenths compared with the
  // alarm bounds agree. Unrounded, a count of 605 is 37.8125 degrees or 378.125 tenths.
  if (options_.RoundTemperatures) {
    t1Tenths = wholeTenthsOfSixteenths(t.t1);
    t2Tenths = wholeTenthsOfSixteenths(t.t2);
    r.t1 = t1Tenths / 10;
    r.t2 = t2Tenths / 10;
  } else {
    r.t1 = celsiusOfSixteenths(t.t1);
    r.t2 = celsiusOfSixteenths(t.t2);
    t1Tenths = tenthsOfSixteenths(t.t1);
    t2Tenths = tenthsOfSixteenths(t.t2);
  }
  if (hasSlot) {
    v.T1Values[n] = r.t1;
    v.T2Values[n] = r.t2;
  }
  const LocalDateTime at = ports_.clock->now();
  buildReadingLine(line_, r, at, format_);
  // On disk before anything shows it: a run that dies from here on still has it.
  ports_.journal->record(line_);

  const bool panelsShown = ports_.display->showsReadings();
  if (panelsShown) showTemperaturePanels(r);
  // Runs before the observer calls below, so they carry the latches this reading has set.
  latchAlarms(t1Tenths, t2Tenths, r.hm);

  if (panelsShown) showT3HmPanel(r);

  if (options_.SaveIntervalMinutes != 0) {
    PendingLogText += "\r\n";
    PendingLogText += line_;
  }
  ports_.log->append(line_);
  if (n + 1 >= 2) ports_.display->setAllGrafScrollBar(static_cast<int>(n), static_cast<int>(n));
  if (hasSlot) v.OutFlagValues[n] = chosenOutputFlag(r.outputs, graph_->outputChoice());
  ports_.observer->readingTaken({.index = n, .values = r, .at = at, .latches = latches_, .line = line_});
  ports_.observer->latchesChanged(latches_);
  showChartEndingAt(static_cast<long>(n));

  // Last, so that the reading filling the final slot is logged and shown before the roll-over.
  if (ports_.log->lineCount() >= kMaxLines) rollOverFullLog();
}

void Station::showTemperaturePanels(const Reading& r) {
  caption_.clear();
  format_.appendShortest(caption_, r.t1);
  caption_ += "°C";
  ports_.display->showT1(caption_);
  caption_.clear();
  format_.appendShortest(caption_, r.t2);
  caption_ += "°C";
  ports_.display->showT2(caption_);
}

void Station::showT3HmPanel(const Reading& r) {
  caption_.clear();
  format_.appendShortest(caption_, r.t3);
  caption_ += "°C\r\n";
  caption_ += std::to_string(r.hm);
  caption_ += '%';
  ports_.display->showT3Hm(caption_);
}

// Bounds are inclusive and temperatures are in tenths: with T1High at 385, exactly 38.5 degrees
// sets the latch. A value back in range clears nothing; that takes resetAlarm. The enabling
// options are not consulted here but when the alarm is signalled.
void Station::latchAlarms(double t1Tenths, double t2Tenths, int hm) {
  if (t1Tenths >= bands_.T1High || t1Tenths <= bands_.T1Low) latches_.T1AlarmLatch = 1;
  if (t2Tenths >= bands_.T2High || t2Tenths <= bands_.T2Low) latches_.T2AlarmLatch = 1;
  if (hm >= bands_.HmHigh || hm <= bands_.HmLow) latches_.HmAlarmLatch = 1;
}

// The observer hears of success and failure alike, while the status text changes only on success.
void Station::takeParameters(const std::optional<ParameterWords>& words) {
  const Result<std::string> status = params_.take(words, ports_.clock->now());
  if (status) ports_.display->setStatusText(*status);
  ports_.observer->paramsReceived(status.ok());
}

void Station::showChartEndingAt(long line) { graph_->showWindowEndingAt(line); }

}  // namespace inc
