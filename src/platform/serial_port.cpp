#include "platform/serial_port.h"

namespace inc::platform {

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialPort::readAll);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

bool SerialPort::open(const SerialSettings& s, QString* error) {
  if (port_.isOpen()) port_.close();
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
  return true;
}

bool SerialPort::open(std::string& error) {
  QString why;
  if (open(settings_, &why)) return true;
  error = why.toStdString();
  return false;
}

void SerialPort::close() {
  if (port_.isOpen()) port_.close();
}

void SerialPort::readAll() {
  // Batches of at most 512 bytes, as many as are waiting: no allocation on this path.
  while (port_.isOpen() && port_.bytesAvailable() > 0) {
    const qint64 n = port_.read(reinterpret_cast<char*>(buffer_.data()),
                                static_cast<qint64>(buffer_.size()));
    if (n <= 0) break;
    if (onBytes_) onBytes_(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(n)));
  }
}

void SerialPort::onError(QSerialPort::SerialPortError error) {
  // A vanished device reports ReadError/ResourceError over and over: close it once.
  if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && port_.isOpen()) {
    const QString reason = port_.errorString();
    port_.close();
    emit lost(reason);
  }
}

}  // namespace inc::platform
