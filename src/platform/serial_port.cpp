#include "platform/serial_port.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <poll.h>
#include <sys/ioctl.h>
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

bool lineIsGone(int fd) {
#ifdef _WIN32
  (void)fd;
  return false;
#else
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return false;  // interrupted: asked again at the next notice
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((p.revents & POLLIN) == 0) return false;
  // Readable: either bytes wait, or the line ended and a read would return 0. A hung-up tty
  // refuses the question (EIO); a device that does not know it says nothing about the line.
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0) return errno == EIO;
  return waiting == 0;
#endif
}

namespace {

constexpr int kLineCheckMs = 1000;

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
  lineCheck_.setInterval(kLineCheckMs);
  connect(&lineCheck_, &QTimer::timeout, this, [this] {
    if (lineGone()) lineLost();
  });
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
  ++openings_;
  watchLine();
  emit connectionChanged(true);
  return {};
}

Status SerialPort::open() { return open(toSerialSettings(settings_)); }

void SerialPort::close() {
  if (!port_.isOpen()) return;
  lineCheck_.stop();
  port_.close();
  emit connectionChanged(false);
}

// Qt's readiness notices for the port are seen here before Qt reads: a line that is gone is
// taken from Qt at once, so that Qt neither reads it nor is woken for it again.
void SerialPort::watchLine() {
#ifndef _WIN32
  for (QSocketNotifier* notifier : port_.findChildren<QSocketNotifier*>()) notifier->installEventFilter(this);
  lineCheck_.start();
#endif
}

bool SerialPort::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::SockAct || !lineGone()) return QObject::eventFilter(watched, event);
  static_cast<QSocketNotifier*>(watched)->setEnabled(false);
  lineLost();
  return true;
}

bool SerialPort::lineGone() const { return port_.isOpen() && lineIsGone(static_cast<int>(port_.handle())); }

void SerialPort::lineLost() {
  if (lossPending_) return;
  lossPending_ = true;
  // Closing deletes Qt's notifier, which may be the one whose notice is being delivered now:
  // the port is closed after it, unless it was closed or opened again meanwhile.
  const unsigned opening = openings_;
  QMetaObject::invokeMethod(
      this,
      [this, opening] {
        lossPending_ = false;
        if (!port_.isOpen() || opening != openings_) return;
        readAll();  // what Qt read before the line ended still counts
        const QString reason = lostPortReason(QFileInfo::exists(path_));
        close();
        emit lost(reason);
      },
      Qt::QueuedConnection);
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
