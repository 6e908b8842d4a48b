#pragma once
// "Setup": the serial port's settings dialog. It edits a copy of the settings; OK hands them
// back, Cancel leaves them as they were. The port field takes the ports the system lists and
// any typed name (pseudo-terminals, for one, are never listed).
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>

#include "core/config/com_port_settings.h"

namespace inc::gui {

class PortSetupDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit PortSetupDialog(const ComPortSettings& settings, QWidget* parent = nullptr);

  // The settings as the dialog's fields stand.
  ComPortSettings settings() const;

 private:
  ComPortSettings initial_;
  QComboBox* port_;
  QComboBox* baudRate_;
  QSpinBox* customBaudRate_;
  QComboBox* dataBits_;
  QComboBox* stopBits_;
  QComboBox* parity_;
  QComboBox* flowControl_;
};

}  // namespace inc::gui
