#include "platform/serial_port.h"

#include <QFileInfo>
#include <algorithm>

#ifndef _WIN32
#include <unistd.h>
#endif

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

QString openFailureReason(const PortProbe& p) {
  QString plain;
  if (!p.exists && p.error != QSerialPort::PermissionError) {
    plain = QStringLiteral("нет такого устройства");
  } else if (p.isDirectory) {
    plain = QStringLiteral("это папка, а не порт");
  } else if (p.error == QSerialPort::PermissionError && !p.accessible) {
    plain = QStringLiteral("нет прав на порт (пользователь должен быть в группе dialout)");
  } else if (p.error == QSerialPort::PermissionError || p.error == QSerialPort::OpenError) {
    plain = QStringLiteral("порт занят другой программой");
  } else if (p.error == QSerialPort::UnsupportedOperationError) {
    plain = QStringLiteral("это не последовательный порт");
  }
  if (plain.isEmpty()) return p.systemText.isEmpty() ? QStringLiteral("неизвестная ошибка") : p.systemText;
  return p.systemText.isEmpty() ? plain : plain + QStringLiteral(" (") + p.systemText + QLatin1Char(')');
}

// The system's text for a line that broke ("Unknown error", "Broken pipe", "Inappropriate
// ioctl for device" when the other side of a pseudo-terminal closes) tells the operator
// nothing; what is known is whether the device is still there.
QString lostPortReason(bool deviceStillThere) {
  return deviceStillThere ? QStringLiteral("связь оборвалась: устройство не отвечает или закрыло линию")
                          : QStringLiteral("устройство отключено");
}

namespace {

PortProbe probePort(const QSerialPort& port) {
  PortProbe p;
  const QString path = port.portName().startsWith(QLatin1Char('/'))
                           ? port.portName()
                           : QStringLiteral("/dev/") + port.portName();
  const QFileInfo info(path);
  p.exists = info.exists();
  p.isDirectory = info.isDir();
#ifndef _WIN32
  p.accessible = p.exists && ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#else
  p.accessible = p.exists;
#endif
  p.error = port.error();
  p.systemText = port.errorString();
  return p;
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialPort::readAll);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

Status SerialPort::open(const SerialSettings& s) {
  close();
  port_.setPortName(s.port);
  port_.setBaudRate(s.baudRate);
  port_.setDataBits(s.dataBits);
  port_.setStopBits(s.stopBits);
  port_.setParity(s.parity);
  port_.setFlowControl(s.flowControl);
  if (!port_.open(QIODevice::ReadOnly)) return Failure{openFailureReason(probePort(port_)).toStdString()};
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(false);
  emit connectionChanged(true);
  return {};
}

Status SerialPort::open() { return open(toSerialSettings(settings_)); }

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
    const QString reason = lostPortReason(probePort(port_).exists);
    close();
    emit lost(reason);
  }
}

}  // namespace inc::platform
