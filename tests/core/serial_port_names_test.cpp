// The ports offered to the operator and by `monitor --list-ports`: stable names first.
#include <gtest/gtest.h>

#include "core/link/serial_port_names.h"

namespace inc {
namespace {

TEST(SerialPortChoices, StableNamesComeFirstAndHideTheirDevices) {
  const std::vector<StablePortName> stable = {
      {"/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0", "/dev/ttyUSB1"},
      {"/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0", "/dev/ttyUSB0"},
      {"/dev/serial/by-id/usb-gone-if00", "/dev/ttyUSB7"},  // a device the system does not list
  };
  const std::vector<SystemSerialPort> ports = {
      {"/dev/ttyUSB0", "FT232R USB UART, FTDI"},
      {"/dev/ttyS0", ""},
      {"/dev/ttyUSB1", "USB-Serial Controller"},
  };
  const std::vector<SerialPortChoice> choices = serialPortChoices(stable, ports);
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].name, "/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0");
  EXPECT_EQ(choices[0].description, "FT232R USB UART, FTDI (/dev/ttyUSB0)");
  EXPECT_EQ(choices[1].name, "/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0");
  EXPECT_EQ(choices[1].description, "USB-Serial Controller (/dev/ttyUSB1)");
  EXPECT_EQ(choices[2].name, "/dev/serial/by-id/usb-gone-if00");
  EXPECT_EQ(choices[2].description, "последовательный порт (/dev/ttyUSB7)");
  EXPECT_EQ(choices[3].name, "/dev/ttyS0");  // no stable name: the device itself
  EXPECT_EQ(choices[3].description, "последовательный порт");
}

TEST(SerialPortChoices, NothingToOfferIsAnEmptyList) { EXPECT_TRUE(serialPortChoices({}, {}).empty()); }

}  // namespace
}  // namespace inc
