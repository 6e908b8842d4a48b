#pragma once
// Signals into the event loop. The handler does nothing but write the signal's number into a
// pipe; the event loop reads it and emits received(), where the program may do anything.
// One watcher at a time per process (it owns the handlers of the signals it watches).
//
// A stop signal may come at any moment, also while the program is still starting (reading its
// settings, opening its port, before any event loop runs). catchSignals() at the program's first
// moment makes such a signal wait in the pipe; the watcher made later serves it as soon as the
// event loop runs, so it ends the program through its closing save, not by the default action.
#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <vector>

namespace inc::platform {

// The signals that end the program with its closing save: Ctrl+C, a polite kill, the terminal
// or session going away.
inline std::vector<int> stopSignals() {
#ifdef SIGHUP
  return {SIGINT, SIGTERM, SIGHUP};
#else
  return {SIGINT, SIGTERM};
#endif
}

// From now on the signals are written into the pipe instead of acting; no Qt needed yet.
void catchSignals(const std::vector<int>& signalNumbers);
// The same for firstMomentSignals(), callable before the C++ runtime is up (from the executable's
// .preinit_array, which runs before any shared library's constructors): no allocation.
void catchFirstMomentSignalsEarly();
// What the program catches at its first statement, before it knows what it is going to be: the
// stop signals, and SIGUSR1 (the monitor's alarm reset, which would otherwise end it).
std::vector<int> firstMomentSignals();
// The signals act as they did before catchSignals again; one that came meanwhile acts now (a
// command that does not end through a closing save).
void releaseSignals(const std::vector<int>& signalNumbers);

class SignalWatcher final : public QObject {
  Q_OBJECT
 public:
  explicit SignalWatcher(std::vector<int> signalNumbers, QObject* parent = nullptr);
  ~SignalWatcher() override;  // the default handlers come back

 signals:
  void received(int signalNumber);

 private:
  void drain();

  std::vector<int> watched_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace inc::platform
