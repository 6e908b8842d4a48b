#pragma once
// The serial port: QSerialPort behind the few operations the program needs. Received bytes
// are read into a fixed buffer and handed on as one batch per readyRead.
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace inc::platform {

#ifdef Q_OS_WIN
inline constexpr char kDefaultPortName[] = "COM1";
#else
inline constexpr char kDefaultPortName[] = "/dev/ttyUSB0";
#endif

struct SerialSettings {
  QString port = QString::fromLatin1(kDefaultPortName);
  qint32 baudRate = 4800;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
};

class SerialPort : public QObject {
  Q_OBJECT
 public:
  using BytesHandler = std::function<void(std::span<const std::uint8_t>)>;

  explicit SerialPort(QObject* parent = nullptr);

  void setBytesHandler(BytesHandler handler) { onBytes_ = std::move(handler); }
  // Opens with the settings, asserts DTR and clears RTS. A device without modem lines (a
  // pseudo-terminal, some adapters) is still a working port: those two may fail quietly.
  bool open(const SerialSettings& settings, QString* error);
  void close();
  bool isOpen() const { return port_.isOpen(); }
  QString portName() const { return port_.portName(); }

 signals:
  // The port went away while open (cable pulled, the other side closed).
  void lost(const QString& reason);

 private:
  void readAll();
  void onError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  BytesHandler onBytes_;
  std::array<std::uint8_t, 512> buffer_{};
};

}  // namespace inc::platform
