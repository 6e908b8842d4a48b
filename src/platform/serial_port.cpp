#include "platform/serial_port.h"

#include <algorithm>

namespace inc::platform {

SerialSettings toSerialSettings(const ComPortSettings& s) {
  SerialSettings q;
  q.port = QString::fromStdString(s.port);
  q.baudRate = s.bitsPerSecond();
  q.dataBits = static_cast<QSerialPort::DataBits>(std::clamp(s.dataBits, 5, 8));
  switch (s.stopBits) {
    case StopBits::One: q.stopBits = QSerialPort::OneStop; break;
    case StopBits::OnePointFive: q.stopBits = QSerialPort::OneAndHalfStop; break;
    case StopBits::Two: q.stopBits = QSerialPort::TwoStop; break;
  }
  switch (s.parity) {
    case Parity::None: q.parity = QSerialPort::NoParity; break;
    case Parity::Odd: q.parity = QSerialPort::OddParity; break;
    case Parity::Even: q.parity = QSerialPort::EvenParity; break;
    case Parity::Mark: q.parity = QSerialPort::MarkParity; break;
    case Parity::Space: q.parity = QSerialPort::SpaceParity; break;
  }
  const FlowSettings& f = s.flow;
  if (f.rts == RtsControl::Handshake || f.ctsOutputFlow) {
    q.flowControl = QSerialPort::HardwareControl;
  } else if (f.xonXoffIn || f.xonXoffOut) {
    q.flowControl = QSerialPort::SoftwareControl;
  } else {
    q.flowControl = QSerialPort::NoFlowControl;
  }
  return q;
}

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialPort::readAll);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

bool SerialPort::open(const SerialSettings& s, QString* error) {
  close();
  port_.setPortName(s.port);
  port_.setBaudRate(s.baudRate);
  port_.setDataBits(s.dataBits);
  port_.setStopBits(s.stopBits);
  port_.setParity(s.parity);
  port_.setFlowControl(s.flowControl);
  if (!port_.open(QIODevice::ReadOnly)) {
    if (error) *error = port_.errorString();
    return false;
  }
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(false);
  emit connectionChanged(true);
  return true;
}

Status SerialPort::open() {
  QString why;
  if (open(toSerialSettings(settings_), &why)) return {};
  return Failure{why.toStdString()};
}

void SerialPort::close() {
  if (!port_.isOpen()) return;
  port_.close();
  emit connectionChanged(false);
}

void SerialPort::readAll() {
  // Batches of at most 512 bytes, as many as are waiting: no allocation on this path.
  while (port_.isOpen() && port_.bytesAvailable() > 0) {
    const qint64 n = port_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<qint64>(buffer_.size()));
    if (n <= 0) break;
    if (onBytes_) onBytes_(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(n)));
  }
}

void SerialPort::onError(QSerialPort::SerialPortError error) {
  // A vanished device reports ReadError/ResourceError over and over: close it once.
  if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && port_.isOpen()) {
    // The system's text for a vanished device is cryptic ("Inappropriate ioctl for device"
    // when the other side of a pseudo-terminal closes): say what happened, then the details.
    const QString reason =
        QStringLiteral("устройство отключено или не отвечает (%1)").arg(port_.errorString());
    close();
    emit lost(reason);
  }
}

}  // namespace inc::platform
