/*
 * Turns three inputs into what an MQTT connection needs: the ini section, the command line option
 * and the password file. readMqttConfig starts from the struct's own defaults and lets the section
 * replace them; applyMqttOption then works on that result, so the option wins over the section.
 * readPasswordFile stands apart: it takes a path and returns text, and the config holds the path
 * only.
 */
#include "core/mqtt/mqtt_config.h"

#include <charconv>
#include <fstream>

namespace inc {
namespace {
constexpr std::string_view kSection = "Mqtt";

// from_chars skips no blanks and stops at the first byte that is no digit, so the end check
// refuses "1883x". A number too big for int comes back as an error, while "-1" and "70000" parse
// and fall to the range check.
std::optional<int> parsePort(std::string_view text) {
  int port = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return {};
  if (port < 1 || port > 65535) return {};
  return port;
}
}  // namespace

std::string MqttConfig::brokerName() const {
  const bool v6 = Host.find(':') != std::string::npos;
  return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

MqttConfig readMqttConfig(const IniReader& ini, std::string_view hostName) {
  MqttConfig c;
  c.Host = ini.readString(kSection, "Host", "");
  // Read before Port, because tls() looks at CAFile to choose the default port: 8883 with a CA
  // file, 1883 without.
  c.CAFile = ini.readString(kSection, "CAFile", "");
  c.Port = ini.readInteger(kSection, "Port", c.tls() ? MqttConfig::kTlsPort : MqttConfig::kPlainPort);
  c.Topic = ini.readString(kSection, "Topic", c.Topic);
  // An empty id would let the broker make one up, new at every connection: the default instead.
  c.ClientId = ini.readString(kSection, "ClientId", "");
  if (c.ClientId.empty()) c.ClientId = "incubator-" + std::string(hostName);
  c.Name = ini.readString(kSection, "Name", c.Name);
  c.Username = ini.readString(kSection, "Username", "");
  c.PasswordFile = ini.readString(kSection, "PasswordFile", "");
  c.Discovery = ini.readBool(kSection, "Discovery", c.Discovery);
  c.DiscoveryPrefix = ini.readString(kSection, "DiscoveryPrefix", c.DiscoveryPrefix);
  return c;
}

Status applyMqttOption(MqttConfig& config, std::string_view option) {
  const Failure notHostAndPort{"--mqtt takes HOST[:PORT], not '" + std::string(option) + "'"};
  std::string_view host = option;
  std::optional<std::string_view> port;
  // Without brackets only a single colon parts host and port: "barn:1884" splits, "::1" is all
  // host. "barn:" gives an empty port, which parsePort refuses.
  if (!option.empty() && option.front() == '[') {
    const auto close = option.find(']');
    const std::string_view rest = close == std::string_view::npos ? "" : option.substr(close + 1);
    if (close == std::string_view::npos || (!rest.empty() && rest.front() != ':')) return notHostAndPort;
    host = option.substr(1, close - 1);
    if (!rest.empty()) port = rest.substr(1);
  } else if (const auto colon = option.find(':');
             colon != std::string_view::npos && option.find(':', colon + 1) == std::string_view::npos) {
    host = option.substr(0, colon);
    port = option.substr(colon + 1);
  }
  if (host.empty()) return notHostAndPort;
  std::optional<int> portNumber;
  if (port) {
    portNumber = parsePort(*port);
    if (!portNumber)
      return Failure{"--mqtt: the port must be a number from 1 to 65535, not '" + std::string(*port) + "'"};
  }
  config.Host = std::string(host);
  if (portNumber) config.Port = *portNumber;
  return {};
}

Result<std::string> readPasswordFile(const std::string& path) {
  const Failure unreadable{"cannot read the password file " + path};
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable;
  std::string line;
  std::getline(in, line);
  // An empty file sets only eof and fail, so it yields an empty password, not a failure.
  if (in.bad()) return unreadable;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace inc
