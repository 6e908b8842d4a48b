#pragma once
// Where and how the program publishes: section "Mqtt" of the configuration file, with
// `--mqtt HOST[:PORT]` over it for one run. The program only reads this section.
#include <optional>
#include <string>
#include <string_view>

#include "core/config/ini_file.h"
#include "core/result.h"

namespace inc {

struct MqttConfig {
  static constexpr int kPlainPort = 1883;
  static constexpr int kTlsPort = 8883;

  std::string Host;  // empty: publishing is off
  int Port = kPlainPort;
  std::string Topic = "incubator";
  std::string ClientId;  // "incubator-" + the computer's host name unless set
  std::string Name = "Инкубатор";
  std::string Username;
  std::string PasswordFile;
  std::string CAFile;  // set: TLS, the broker's certificate and host name verified
  bool Discovery = true;
  std::string DiscoveryPrefix = "homeassistant";

  bool enabled() const { return !Host.empty(); }
  bool tls() const { return !CAFile.empty(); }
  // "HOST:PORT", an IPv6 address in brackets, as the outage text names the broker.
  std::string brokerName() const;
};

// Reads section "Mqtt"; `hostName` is the computer's, for the default client id.
MqttConfig readMqttConfig(const IniReader& ini, std::string_view hostName);

// `--mqtt HOST[:PORT]` ("[v6 address]:PORT" for IPv6): sets Host, and Port when one is given.
// A failure with a message (and the config unchanged) when the text is no host or the port no
// number in 1..65535.
Status applyMqttOption(MqttConfig& config, std::string_view option);

// The first line of the password file, without its line break; a failure naming the file when
// it cannot be read.
Result<std::string> readPasswordFile(const std::string& path);

}  // namespace inc
