#include "platform/serial_port.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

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

QString portPath(const QString& name) {
#ifdef _WIN32
  return name;  // "COM1"
#else
  if (name.isEmpty() || QDir::isAbsolutePath(name)) return name;
  const QString device = QStringLiteral("/dev/") + name;
  const bool plainName = !name.contains(QLatin1Char('/'));
  if (plainName && QFileInfo::exists(device)) return device;
  const QFileInfo here(name);
  if (!plainName || here.exists()) return QDir::cleanPath(here.absoluteFilePath());
  return device;
#endif
}

namespace {

// The system's texts that say nothing to an operator, in words that do. The system's text
// stays after them.
QString russianSystemReason(const QString& systemText) {
  static const std::pair<int, const char*> kReasons[] = {
      // /dev/tty of a program without a terminal; a serial device with no hardware behind it
      {ENXIO, "за этим именем нет подключённого устройства"},
      {ENODEV, "за этим именем нет подключённого устройства"},
      {EIO, "ошибка ввода-вывода устройства"},
      {EBUSY, "порт занят другой программой"},
  };
  for (const auto& [error, words] : kReasons)
    if (systemText == QString::fromLocal8Bit(std::strerror(error))) return QString::fromUtf8(words);
  return QStringLiteral("не удалось открыть порт");
}

}  // namespace

QString openFailureReason(const PortProbe& p) {
  QString plain;
  if (!p.exists && p.error != QSerialPort::PermissionError) {
    plain = p.resolvedPath.isEmpty() ? QStringLiteral("нет такого устройства")
                                     : QStringLiteral("нет такого устройства: ") + p.resolvedPath;
  } else if (p.isDirectory) {
    plain = QStringLiteral("это папка, а не порт");
  } else if (p.error == QSerialPort::PermissionError && !p.accessible) {
    plain = QStringLiteral("нет прав на порт (пользователь должен быть в группе dialout)");
  } else if (p.error == QSerialPort::PermissionError || p.error == QSerialPort::OpenError) {
    plain = QStringLiteral("порт занят другой программой");
  } else if (p.error == QSerialPort::UnsupportedOperationError) {
    plain = QStringLiteral("это не последовательный порт");
  }
  if (plain.isEmpty()) {
    if (p.systemText.isEmpty()) return QStringLiteral("неизвестная ошибка");
    plain = russianSystemReason(p.systemText);
  }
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

// `path`: the file opened for the name the settings give (QSerialPort's own portName() drops
// "/dev/" again).
PortProbe probePort(const QSerialPort& port, const QString& path, const QString& givenName) {
  PortProbe p;
  if (!QDir::isAbsolutePath(givenName)) p.resolvedPath = path;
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
  // QSerialPort gets the whole path: it would look for any relative name under /dev.
  path_ = portPath(s.port);
  port_.setPortName(path_);
  port_.setBaudRate(s.baudRate);
  port_.setDataBits(s.dataBits);
  port_.setStopBits(s.stopBits);
  port_.setParity(s.parity);
  port_.setFlowControl(s.flowControl);
  if (!port_.open(QIODevice::ReadOnly)) return Failure{openFailureReason(probePort(port_, path_, s.port)).toStdString()};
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
    const QString reason = lostPortReason(QFileInfo::exists(path_));
    close();
    emit lost(reason);
  }
}

}  // namespace inc::platform
