/*
 * Merges two views of the serial ports, stable links and system devices, into one list of choices.
 * Links come first, each looked up among the devices for its description; devices that no link
 * leads to follow under their own names.
 */
#include "core/link/serial_port_names.h"

#include <algorithm>

namespace inc {
namespace {

constexpr const char* kNoDescription = "последовательный порт";

const SystemSerialPort* findDevice(const std::vector<SystemSerialPort>& ports, const std::string& device) {
  const auto it = std::find_if(ports.begin(), ports.end(), [&](const auto& p) { return p.device == device; });
  return it == ports.end() ? nullptr : &*it;
}

std::string describe(const std::string& description) {
  return description.empty() ? std::string(kNoDescription) : description;
}

}  // namespace

std::vector<SerialPortChoice> serialPortChoices(std::vector<StablePortName> stable,
                                                std::vector<SystemSerialPort> ports) {
  // Both vectors are the function's own copies, so sorting leaves the caller's order alone. The
  // order is by characters: "/dev/ttyUSB10" comes before "/dev/ttyUSB2".
  std::sort(stable.begin(), stable.end(), [](const auto& a, const auto& b) { return a.link < b.link; });
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.device < b.device; });
  std::vector<SerialPortChoice> choices;
  for (const StablePortName& s : stable) {
    // Null when the system does not report the link's device; the link is still offered, with the
    // stock description.
    const SystemSerialPort* port = findDevice(ports, s.device);
    choices.push_back({s.link, describe(port ? port->description : std::string()) + " (" + s.device + ")"});
  }
  for (const SystemSerialPort& p : ports) {
    const bool named = std::any_of(stable.begin(), stable.end(), [&](const auto& s) { return s.device == p.device; });
    if (!named) choices.push_back({p.device, describe(p.description)});
  }
  return choices;
}

}  // namespace inc
