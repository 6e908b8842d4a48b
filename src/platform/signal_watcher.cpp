/*
 * Carries signals from the handler to ordinary code through one pipe shared by the whole process.
 * Once caught, a signal's number waits there until a SignalWatcher's notifier reads it or
 * releaseSignals raises it again. The pipe is made on first need and then stays open, so catching
 * early and watching later use the same one.
 */
#include "platform/signal_watcher.h"

#include <algorithm>
#include <csignal>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace inc::platform {
namespace {

#ifndef _WIN32
int gPipe[2] = {-1, -1};

extern "C" void writeSignalToPipe(int signalNumber) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char c = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);  // full pipe: the signal is already waiting
  errno = saved;
}

bool openSignalPipe() {
  if (gPipe[0] >= 0) return true;
  if (::pipe(gPipe) != 0) return false;
  // Neither end may block: a full pipe would hang the handler, and the read loops end when the
  // empty pipe makes read() fail.
  for (int fd : gPipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}
#endif

}  // namespace

#ifndef _WIN32
namespace {
void catchInto(int s) {
  struct sigaction sa {};
  sa.sa_handler = writeSignalToPipe;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(s, &sa, nullptr);
}
}  // namespace
#endif

void catchSignals(const std::vector<int>& signalNumbers) {
#ifndef _WIN32
  if (!openSignalPipe()) return;
  for (int s : signalNumbers) catchInto(s);
#else
  (void)signalNumbers;
#endif
}

// Repeats the list of firstMomentSignals() without its allocating vector; a signal added there
// belongs here too.
void catchFirstMomentSignalsEarly() {
#ifndef _WIN32
  if (!openSignalPipe()) return;
#ifdef SIGHUP
  catchInto(SIGHUP);
#endif
#ifdef SIGUSR1
  catchInto(SIGUSR1);
#endif
  catchInto(SIGINT);
  catchInto(SIGTERM);
#endif
}

std::vector<int> firstMomentSignals() {
  std::vector<int> caught = stopSignals();
#ifdef SIGUSR1
  caught.push_back(SIGUSR1);
#endif
  return caught;
}

void releaseSignals(const std::vector<int>& signalNumbers) {
#ifndef _WIN32
  // Defaults come back before the pipe is emptied; otherwise raise() would run the handler and put
  // the number straight back.
  for (int s : signalNumbers) std::signal(s, SIG_DFL);
  if (gPipe[0] < 0) return;
  unsigned char buf[64];
  for (;;) {
    const ssize_t n = ::read(gPipe[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) std::raise(buf[i]);
  }
#else
  (void)signalNumbers;
#endif
}

SignalWatcher::SignalWatcher(std::vector<int> signalNumbers, QObject* parent)
    : QObject(parent), watched_(std::move(signalNumbers)) {
#ifndef _WIN32
  catchSignals(watched_);
  if (gPipe[0] < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalWatcher::drain);
#endif
}

SignalWatcher::~SignalWatcher() {
#ifndef _WIN32
  for (int s : watched_) std::signal(s, SIG_DFL);
#endif
}

void SignalWatcher::drain() {
#ifndef _WIN32
  unsigned char buf[64];
  // One notice may stand for several signals, so read until nothing is left.
  for (;;) {
    const ssize_t n = ::read(gPipe[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      // A signal caught at the first moment that this program does not watch means nothing here.
      if (std::find(watched_.begin(), watched_.end(), buf[i]) != watched_.end()) emit received(buf[i]);
    }
  }
#endif
}

}  // namespace inc::platform
