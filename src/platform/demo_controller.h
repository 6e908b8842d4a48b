#pragma once
// The built-in simulated controller of --demo: a pseudo-terminal pair whose controller side
// gets a telemetry frame every interval, so the program reads it as it would a real port.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "simulator/line_controller.h"
#include "simulator/pty.h"

namespace inc::platform {

class DemoController : public QObject {
  Q_OBJECT
 public:
  explicit DemoController(int intervalMs = 1000, QObject* parent = nullptr);
  ~DemoController() override;

  // Creates the pair; the port's path is then portPath().
  Status start();
  QString portPath() const { return QString::fromStdString(pty_.portPath); }

 private:
  void sendNext();

  int intervalMs_;
  simulator::PtyPair pty_;
  std::unique_ptr<simulator::LineController> controller_;  // once the pair exists
  QTimer timer_;
  bool paramsSent_ = false;
};

}  // namespace inc::platform
