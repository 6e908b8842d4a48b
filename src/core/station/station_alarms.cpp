// The alarms as the operator meets them: the band edits' exit checks, the blinking panels with
// their balloons and taskbar flashes, the repeated sound, and the resets.
#include <exception>

#include "core/alarm/alarm_signals.h"
#include "core/station/station.h"

namespace inc {
namespace {

using Latch = std::uint8_t AlarmLatches::*;

// One quantity as the alarm tick signals it. Its taskbar flash is left out while one of the
// `quieter` latches is set, whether that one is signalled or not: the humidity flashes before
// T2, T2 before T1, so one flash per red phase is enough for all of them.
struct Quantity {
  Latch latch;
  bool Options::*enabled;
  ValuePanel panel;
  const char* balloonTitle;
  std::array<Latch, 2> quieter;
};

// In the order of the tick: the balloon shown last (T1's) is the one that stays.
// clang-format off
constexpr Quantity kQuantities[] = {
    {&AlarmLatches::HmAlarmLatch, &Options::HmAlarmEnabled, ValuePanel::Panel3, "Влажность",
     {nullptr, nullptr}},
    {&AlarmLatches::T2AlarmLatch, &Options::T2AlarmEnabled, ValuePanel::Panel2, "Температура T2",
     {&AlarmLatches::HmAlarmLatch, nullptr}},
    {&AlarmLatches::T1AlarmLatch, &Options::T1AlarmEnabled, ValuePanel::Panel1, "Температура T1",
     {&AlarmLatches::T2AlarmLatch, &AlarmLatches::HmAlarmLatch}},
};
// clang-format on

bool signalled(std::uint8_t latch, bool enabled) { return latch != 0 && enabled; }

}  // namespace

void Station::checkTemperatureBand(BandEdit edit, BandTexts texts) {
  const char sep = format_.separator();
  const auto setText = [&](std::string text) {
    if (text == texts[edit]) return;
    texts[edit] = std::move(text);
    ports_.display->setBandEditText(edit, texts[edit]);
    applyBandTexts(texts);
  };
  auto [started, completed] = completeTemperatureText(texts[edit], sep);
  setText(std::move(started));
  setText(std::move(completed));

  const auto tenths = exitTextTenths(texts[edit]);
  if (!tenths) {
    // A text such as "39," or "39,55" is no number of tenths: told, and left as it is. The
    // bound it gave through the change rule still has to be in range, or a "99," would take
    // the alarm above anything an incubator reaches.
    ports_.dialogs->showMessage(notANumberMessage(texts[edit]));
    if (boundOf(bands_, edit) <= kMaxTemperatureTenths) return;
  } else if (*tenths <= kMaxTemperatureTenths) {
    return;
  }
  ports_.dialogs->showMessage(temperatureRangeMessage(texts[edit]));
  setText(temperatureResetText(sep));
}

void Station::checkHumidityBand(BandEdit edit, BandTexts texts) {
  const auto percent = parseDecimalInt(texts[edit]);
  if (!percent || *percent <= kMaxHumidityPercent) return;  // no number: nothing is told
  ports_.dialogs->showMessage(humidityRangeMessage(texts[edit]));
  texts[edit] = kHumidityResetText;
  ports_.display->setBandEditText(edit, texts[edit]);
  applyBandTexts(texts);
}

void Station::alarmTick() {
  try {
    for (const Quantity& q : kQuantities) {
      PanelColor& color = panelColors_[static_cast<std::size_t>(q.panel)];
      PanelColor next = PanelColor::Normal;
      if (signalled(latches_.*q.latch, options_.*q.enabled)) {
        ports_.display->showBalloon(q.balloonTitle, kAlarmBalloonText, kAlarmBalloonSeconds);
        if (color == PanelColor::Normal) {
          bool quiet = false;
          for (Latch other : q.quieter) quiet = quiet || (other != nullptr && latches_.*other != 0);
          if (!quiet) ports_.display->flashTaskbarButton();
          next = PanelColor::Red;
        }
      }
      color = next;
      ports_.display->setPanelColor(q.panel, next);
    }
  } catch (const std::exception&) {
    // Balloons and flashes report nothing, whatever comes of them.
  }
}

void Station::alarmSoundTick() {
  const bool anySignalled = signalled(latches_.T1AlarmLatch, options_.T1AlarmEnabled) ||
                            signalled(latches_.T2AlarmLatch, options_.T2AlarmEnabled) ||
                            signalled(latches_.HmAlarmLatch, options_.HmAlarmEnabled) ||
                            signalled(latches_.NoDataLatch, options_.NoDataSoundEnabled);
  if (!anySignalled) return;
  try {
    ports_.sound->play(options_.AlarmSoundName);
  } catch (const std::exception&) {
    // A sound that cannot be played is not reported.
  }
}

void Station::resetAlarm(ValuePanel panel) {
  // The panel's colour is left to the next tick.
  switch (panel) {
    case ValuePanel::Panel1: latches_.T1AlarmLatch = 0; break;
    case ValuePanel::Panel2: latches_.T2AlarmLatch = 0; break;
    case ValuePanel::Panel3: latches_.HmAlarmLatch = 0; break;
  }
  ports_.observer->latchesChanged(latches_);
}

void Station::resetAlarms() {
  // The no-data latch stays: only bytes from the controller clear it.
  resetAlarm(ValuePanel::Panel1);
  resetAlarm(ValuePanel::Panel2);
  resetAlarm(ValuePanel::Panel3);
}

void Station::setTimeSound(int seconds) {
  timeSound_ = seconds;
  ports_.timers->setAlarmSoundInterval(alarmSoundIntervalMs(seconds));
}

}  // namespace inc
