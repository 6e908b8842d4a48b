#pragma once
// The serial ports this machine has, as the program offers them (see
// core/link/serial_port_names.h): the system's ports from QSerialPortInfo, and the stable links
// of /dev/serial/by-id. INCUBATOR_SERIAL_BY_ID_DIR names another directory of such links (the
// tests bring their own).
#include <vector>

#include "core/link/serial_port_names.h"

namespace inc::platform {

std::vector<SerialPortChoice> availableSerialPorts();

}  // namespace inc::platform
