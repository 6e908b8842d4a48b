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
#include <string>

#include "core/ports.h"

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

class SerialPort : public QObject, public SerialLink {
  Q_OBJECT
 public:
  using BytesHandler = std::function<void(std::span<const std::uint8_t>)>;

  explicit SerialPort(QObject* parent = nullptr);

  void setBytesHandler(BytesHandler handler) { onBytes_ = std::move(handler); }
  void setSettings(const SerialSettings& settings) { settings_ = settings; }
  const SerialSettings& settings() const { return settings_; }

  // SerialLink: the stored settings.
  bool open(std::string& error) override;
  void close() override;
  bool isOpen() const override { return port_.isOpen(); }
  std::string portName() const override { return settings_.port.toStdString(); }

  // Opens with the settings, asserts DTR and clears RTS. A device without modem lines (a
  // pseudo-terminal, some adapters) is still a working port: those two may fail quietly.
  bool open(const SerialSettings& settings, QString* error);

 signals:
  // The port went away while open (cable pulled, the other side closed).
  void lost(const QString& reason);

 private:
  void readAll();
  void onError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  SerialSettings settings_;
  BytesHandler onBytes_;
  std::array<std::uint8_t, 512> buffer_{};
};

}  // namespace inc::platform
