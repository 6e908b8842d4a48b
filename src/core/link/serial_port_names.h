#pragma once
// The names a serial port can be opened by. A USB adapter that is pulled out and plugged in
// again may come back as another /dev/ttyUSBn; the links udev keeps in /dev/serial/by-id name
// the adapter itself (maker, model, serial number) and find it again whatever its number. So
// those stable names are offered first, and the plain device names only for ports without one.
#include <string>
#include <vector>

namespace inc {

// A port the system reports: its device and what the system says it is (may be empty).
struct SystemSerialPort {
  std::string device;  // "/dev/ttyUSB0"
  std::string description;
};

// A stable link and the device it leads to.
struct StablePortName {
  std::string link;    // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
  std::string device;  // "/dev/ttyUSB0"
};

// One port as it is offered: the name to open, and a description for the operator.
struct SerialPortChoice {
  std::string name;
  std::string description;
};

// Stable names first (in name order), each described by its device's description and the
// device; then the ports that have no stable name.
std::vector<SerialPortChoice> serialPortChoices(std::vector<StablePortName> stable,
                                                std::vector<SystemSerialPort> ports);

}  // namespace inc
