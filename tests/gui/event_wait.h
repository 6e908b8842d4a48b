#pragma once
// Waiting in a test for what the event loop brings about: a reading, a message, a process.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace inc::test {

// Spins the event loop until `done` holds or `ms` have passed; whether it holds.
template <class Pred>
bool waitFor(Pred done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace inc::test
