#pragma once
// The main window: the skin over Station. Its slots forward to Station's handlers; Station
// calls back through the Display and Timers ports implemented here.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "core/station.h"
#include "gui/log_menus.h"
#include "gui/memo_log.h"
#include "platform/serial_port.h"

namespace inc::gui {

class MainWindow final : public QMainWindow, private Display, private Timers {
  Q_OBJECT
 public:
  explicit MainWindow(NumberFormat format, QWidget* parent = nullptr);
  ~MainWindow() override;

  Station& station() { return *station_; }
  void setPortName(const QString& name);
  // Start/Stop, as the button does.
  void SpBtnOpenComClick();

 private:
  // Display
  void showT1(std::string_view caption) override;
  void showT2(std::string_view caption) override;
  void showT3Hm(std::string_view caption) override;
  void setStatusText(std::string_view text) override;
  void setOpenComCaption(std::string_view caption) override;
  void showBalloon(std::string_view title, std::string_view text, int seconds) override;
  // Timers
  void stopWatchdog() override { watchdog_.stop(); }
  void startWatchdog() override { watchdog_.start(); }

  void buildLayout();

  QPlainTextEdit* memo_ = nullptr;
  QLabel* panelT1_ = nullptr;
  QLabel* panelT2_ = nullptr;
  QLabel* labelT3Hm_ = nullptr;
  QLineEdit* portEdit_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QLabel* statusText_ = nullptr;
  QTimer watchdog_;
  std::unique_ptr<MemoReadingLog> log_;
  QtDialogs dialogs_{this};
  SystemClock clock_;
  std::unique_ptr<Station> station_;
  platform::SerialPort serial_;
};

}  // namespace inc::gui
