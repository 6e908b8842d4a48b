#pragma once
// A simulated controller on a pseudo-terminal: `incubator simulate --pty` as its own process,
// its port's path read from its first line. Ended with the test.
#include <gtest/gtest.h>
#include <QProcess>
#include <QString>

namespace inc::test {

struct Simulator {
  QProcess process;
  QString port;
  explicit Simulator(int intervalMs = 30) {
    process.start(QStringLiteral(INCUBATOR_EXE),
                  {"simulate", "--pty", "--interval", QString::number(intervalMs)});
    EXPECT_TRUE(process.waitForReadyRead(30000));
    port = QString::fromUtf8(process.readLine()).trimmed();
  }
  ~Simulator() {
    process.terminate();
    process.waitForFinished(30000);
  }
};

}  // namespace inc::test
