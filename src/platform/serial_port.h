#pragma once
// The serial port: QSerialPort behind the few operations the program needs. The settings live
// here in the form the configuration file keeps them (ComPortSettings); received bytes are
// read into a fixed buffer and handed on as one batch per readyRead.
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/config/com_port_settings.h"
#include "core/ports.h"

namespace inc::platform {

// What QSerialPort is opened with.
struct SerialSettings {
  QString port = QString::fromLatin1(kDefaultPortName);
  qint32 baudRate = 4800;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
};

// The stored settings as QSerialPort takes them. QSerialPort knows one flow mode: the RTS/CTS
// handshake or CTS output flow make it hardware flow, else XON/XOFF makes it software flow.
SerialSettings toSerialSettings(const ComPortSettings& settings);

// The file a port name stands for. QSerialPort takes a name without a slash for a device under
// /dev ("ttyUSB0"); a relative name that is no such device but a file here (a pseudo-terminal's
// link made in the working directory), or a name with a slash in it ("./pty"), means that file.
QString portPath(const QString& name);

// Why a port could not be opened, in the operator's words, with the system's own text after it
// where that adds something: "нет такого устройства (No such file or directory)".
struct PortProbe {
  bool exists = false;
  bool isDirectory = false;
  bool accessible = false;  // this user may read and write it
  QSerialPort::SerialPortError error = QSerialPort::NoError;
  QString systemText;
  QString resolvedPath;  // the file a relative name was taken for; empty for an absolute name
};
QString openFailureReason(const PortProbe& probe);
// The same for an open port that failed: whether its device is still there.
QString lostPortReason(bool deviceStillThere);

// Whether the line of an open port is gone, as the system tells it without waiting: a tty whose
// other side hung up (an adapter unplugged, a pseudo-terminal's controller side closed) polls as
// hung up, or as readable with nothing to read (a read would return 0, end of file); a failed
// device polls as an error, a descriptor no longer open as invalid. POSIX only (false elsewhere).
bool lineIsGone(int fd);

class SerialPort : public QObject, public SerialLink {
  Q_OBJECT
 public:
  using BytesHandler = std::function<void(std::span<const std::uint8_t>)>;

  explicit SerialPort(QObject* parent = nullptr);

  void setBytesHandler(BytesHandler handler) { onBytes_ = std::move(handler); }
  // Changes the settings in memory only; an open port keeps what it was opened with.
  void setSettings(const ComPortSettings& settings) { settings_ = settings; }
  const ComPortSettings& settings() const { return settings_; }

  // SerialLink: the stored settings.
  Status open() override;
  void close() override;
  bool isOpen() const override { return port_.isOpen(); }
  std::string portName() const override { return settings_.port; }

  // Opens with the settings, asserts DTR and clears RTS. A device without modem lines (a
  // pseudo-terminal, some adapters) is still a working port: those two may fail quietly. A
  // failure says why in the operator's words.
  Status open(const SerialSettings& settings);

 signals:
  // The port went away while open (cable pulled, the other side closed): told once, the port
  // closed already.
  void lost(const QString& reason);
  // Opened or closed, for the connection lamp.
  void connectionChanged(bool open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void readAll();
  void onError(QSerialPort::SerialPortError error);
  void watchLine();
  bool lineGone() const;
  void lineLost();

  // QSerialPort does not tell a line that ended in the same way in every Qt version (6.4 fails
  // the read of 0 bytes, 6.8 reads 0 bytes again and again and says nothing), so the port asks
  // the system itself: before Qt reads on a readiness notice, and once a second for a line that
  // went quiet.
  QTimer lineCheck_;
  bool lossPending_ = false;
  unsigned openings_ = 0;
  QSerialPort port_;
  QString path_;  // the file the port was opened from
  ComPortSettings settings_;
  BytesHandler onBytes_;
  std::array<std::uint8_t, 512> buffer_{};
};

}  // namespace inc::platform
