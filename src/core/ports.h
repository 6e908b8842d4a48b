#pragma once
// What the core calls out through. The Qt window, the headless commands and the tests each
// plug in their own implementations; every method has a do-nothing default so that each of
// them overrides only what it shows.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/alarm/alarm_bands.h"
#include "core/graph/chart_colors.h"
#include "core/log/reading_line.h"
#include "core/result.h"

namespace inc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime now() const = 0;
};

// The computer's local date and time.
class SystemClock final : public Clock {
 public:
  LocalDateTime now() const override;
};

// The three value panels, which also blink for an alarm: Panel1 (T1), Panel2 (T2) and Panel3
// (T3 and humidity, the label LbT3HM inside it).
enum class ValuePanel { Panel1, Panel2, Panel3 };
// A value panel's background: the normal face of a button, or red in an alarm's red phase.
enum class PanelColor { Normal, Red };

// What the main window shows.
class Display {
 public:
  virtual ~Display() = default;
  // Value panels: Panel1 (T1), Panel2 (T2) and the label LbT3HM (T3 over humidity).
  virtual void showT1(std::string_view /*caption*/) {}
  virtual void showT2(std::string_view /*caption*/) {}
  virtual void showT3Hm(std::string_view /*caption*/) {}
  // The first panel of the status bar.
  virtual void setStatusText(std::string_view /*text*/) {}
  // The Start/Stop button's caption ("Старт" while closed, "Стоп" while open).
  virtual void setOpenComCaption(std::string_view /*caption*/) {}
  // ScrollBarAllGraf: maximum first, then position (its change handling follows the position).
  virtual void setAllGrafScrollBar(int /*maximum*/, int /*position*/) {}
  // A tray balloon with the warning icon (or the in-window notice where there is no tray).
  virtual void showBalloon(std::string_view /*title*/, std::string_view /*text*/, int /*seconds*/) {}

  // Around the chart. The time labels under its two ends (caption and hint); LbCurrentStr,
  // the reading under the pointer; ScrollBarAllGraf's hint and its step per trough click; the
  // two output curve edits; the colours of the legend (the label of `target`, or for Fon the
  // legend panel itself).
  virtual void setLabelBeginPoint(std::string_view /*caption*/, std::string_view /*hint*/) {}
  virtual void setLabelEndPoint(std::string_view /*caption*/, std::string_view /*hint*/) {}
  virtual void setCurrentStr(std::string_view /*text*/) {}
  virtual void setAllGrafHint(std::string_view /*text*/) {}
  virtual void setAllGrafLargeChange(int /*step*/) {}
  virtual void setOutputCurveEditsEnabled(bool /*enabled*/) {}
  virtual void setLegendColor(ColorTarget /*target*/, Rgb /*color*/) {}
  // A band edit's text as a check of the program puts it there (the change rule is the
  // caller's to run).
  virtual void setBandEditText(BandEdit /*edit*/, std::string_view /*text*/) {}
  // Alarm signalling: a value panel's colour, and one flash of the application's taskbar
  // button (nothing when the window is the active one).
  virtual void setPanelColor(ValuePanel /*panel*/, PanelColor /*color*/) {}
  virtual void flashTaskbarButton() {}

  // Top-left corner of the main window's outer frame on the screen.
  struct ScreenPoint {
    int x = 0, y = 0;
  };
  virtual ScreenPoint mainWindowFramePos() const { return {}; }

  // Whether the value panels and the chart's time labels are on show at all. A display
  // without them (the terminal, none) answers false, and the station spares itself the
  // formatting of texts nobody sees.
  virtual bool showsReadings() const { return true; }
};

// The display of a station that shows nothing.
class NoDisplay final : public Display {
 public:
  bool showsReadings() const override { return false; }
};

// The program's timers live in the platform layer; the core starts and stops them.
class Timers {
 public:
  virtual ~Timers() = default;
  // TimerSignalOFFData: stopped while a batch is handled, started afresh after it.
  virtual void stopWatchdog() {}
  virtual void startWatchdog() {}
  // TimerSaveFile: 0 stops it; a new interval restarts it, counting from now; the interval it
  // already runs with keeps its pace.
  virtual void setSaveFileInterval(int /*ms*/) {}
  // TimerAlarmSound: 0 stops it (no alarm sound is repeated); otherwise it runs with this interval.
  virtual void setAlarmSoundInterval(int /*ms*/) {}
  // The reconnect timer: runs while a port that failed is being tried again.
  virtual void startReconnect(int /*ms*/) {}
  virtual void stopReconnect() {}
};

// Plays the alarm sound (a sound file or a system sound name) without waiting for its end; a
// new play cuts off the one still playing.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(std::string_view /*name*/) {}
  virtual void stop() {}
};

// The entry that starts the program when the user logs in, named "Инкубатор": the Run value of
// the registry on Windows, an XDG autostart entry elsewhere. Its data is the quoted command.
class Autostart {
 public:
  virtual ~Autostart() = default;
  // The entry's data as stored; nothing when there is no entry.
  virtual std::optional<std::string> read() const { return std::nullopt; }
  // Creates the entry or replaces its data; a failure with the system's reason when it cannot.
  virtual Status set(std::string_view /*data*/) { return {}; }
  // Removes the entry; an entry that is not there or cannot be reached is left alone.
  virtual void remove() {}
};

// The serial connection to the controller. Settings live with the implementation; the program
// only opens, closes and asks.
class SerialLink {
 public:
  virtual ~SerialLink() = default;
  // Opens the port with its settings; a failure with the reason when it cannot be opened.
  virtual Status open() { return Failure{"no serial port"}; }
  virtual void close() {}
  virtual bool isOpen() const { return false; }
  virtual std::string portName() const { return {}; }
};

// Message boxes. The file dialogs stay in the window: the core is handed the chosen path.
// Without a window nobody answers: questions get No, messages go nowhere.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A question with the question icon and the buttons Yes and No; true for Yes.
  virtual bool askYesNo(std::string_view /*text*/, std::string_view /*caption*/) { return false; }
  // The same with a third button, Cancel; closing the box without an answer is Cancel.
  enum class Answer { Yes, No, Cancel };
  virtual Answer askYesNoCancel(std::string_view /*text*/, std::string_view /*caption*/) {
    return Answer::No;
  }
  // A plain message box with an OK button and the application's title as caption.
  virtual void showMessage(std::string_view /*text*/) {}
};

// The clipboard as plain text. A clipboard that cannot be had is left as it was.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(std::string_view /*text*/) {}
};

// The journal of readings not yet in the day's file (core/log/journal.h): what makes the daily
// file safe against a run that dies. A station without one keeps no journal.
class ReadingJournal {
 public:
  virtual ~ReadingJournal() = default;
  // A reading's line, before anything shows it.
  virtual void record(std::string_view /*line*/) {}
  // A save of `length` bytes to the end of the day's file `file` begins; then it ended, and
  // `written` says whether the file took them all. After a save that went through, every
  // reading recorded so far is in the file and the journal starts again empty.
  virtual void saving(const std::filesystem::path& /*file*/, std::uint64_t /*length*/) {}
  virtual void saved(bool /*written*/) {}
};

struct AlarmLatches;
struct TakenReading;

// Told of what happened, in order: the replay's JSON output, the headless monitor, publishing.
class StationObserver {
 public:
  virtual ~StationObserver() = default;
  // A reading was taken: its line is in the log and on the way to the day's file.
  virtual void readingTaken(const TakenReading& /*reading*/) {}
  virtual void paramsReceived(bool /*ok*/) {}
  virtual void crcMismatch() {}
  virtual void packetIgnored(std::uint8_t /*kind*/) {}
  // The alarm latches may have changed: a reading set one, a reset or data cleared one, the
  // no-data watchdog set one. Told after the reading that set it.
  virtual void latchesChanged(const AlarmLatches& /*latches*/) {}
  // A write of readings to the day's file failed (each try of a failing streak is told; the
  // readings stay pending for the next save).
  virtual void logWriteFailed() {}
};

}  // namespace inc
