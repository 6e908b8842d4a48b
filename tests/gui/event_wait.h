#pragma once
// Waiting in a test for what the event loop brings about: a reading, a message, a process.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace inc::test {

// Spins the event loop until `done` holds or `ms` have passed; whether it holds. The bound is
// there to end a hang, not to judge speed: a busy machine may take many times longer than an idle one.
template <class Pred>
bool waitFor(Pred done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace inc::test
