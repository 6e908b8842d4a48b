/*
 * Builds the list of offered ports afresh on each call: the by-id links and Qt's own port list are
 * gathered separately, and serialPortChoices makes one list of both.
 */
#include "platform/serial_port_list.h"

#include <QSerialPortInfo>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace inc::platform {
namespace {

namespace fs = std::filesystem;

fs::path stableNamesDirectory() {
  // A variable set to nothing counts as unset.
  if (const char* dir = std::getenv("INCUBATOR_SERIAL_BY_ID_DIR"); dir != nullptr && *dir != '\0') return dir;
  return "/dev/serial/by-id";
}

// Links that lead to a device; a link to nothing is an adapter that is gone.
std::vector<StablePortName> stableNames() {
  std::vector<StablePortName> names;
  std::error_code ec;
  // A missing directory sets ec and yields no names; an error midway keeps those already found.
  for (fs::directory_iterator it(stableNamesDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    // A separate error code, so that one dangling link is skipped without ending the loop.
    const fs::path device = fs::canonical(it->path(), linkError);
    if (linkError || !fs::is_character_file(device, linkError)) continue;
    names.push_back({it->path().string(), device.string()});
  }
  return names;
}

std::vector<SystemSerialPort> systemPorts() {
  std::vector<SystemSerialPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    QString description = info.description();
    // "USB Serial" made by "Acme" becomes "USB Serial, Acme"; "Acme Serial" stays as it is.
    if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
      description += (description.isEmpty() ? QString() : QStringLiteral(", ")) + info.manufacturer();
    ports.push_back({info.systemLocation().toStdString(), description.toStdString()});
  }
  return ports;
}

}  // namespace

std::vector<SerialPortChoice> availableSerialPorts() { return serialPortChoices(stableNames(), systemPorts()); }

}  // namespace inc::platform
