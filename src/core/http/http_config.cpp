/*
 * Reads the web server's settings and converts a listen address between its text form and host and
 * port. applyHttpOption belongs after readHttpConfig, as it replaces the Listen value read there.
 */
#include "core/http/http_config.h"

#include <charconv>

namespace inc {
namespace {
constexpr std::string_view kSection = "Http";

std::optional<int> parsePort(std::string_view text) {
  int port = -1;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return {};
  if (port < 0 || port > 65535) return {};
  return port;
}

bool isV6(std::string_view host) { return host.find(':') != std::string_view::npos; }
}  // namespace

std::string ListenAddress::text() const {
  // An IPv6 host gets brackets, which parseListen asks for: "::1" with 8080 becomes "[::1]:8080".
  return (isV6(host) ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string ListenAddress::url() const {
  ListenAddress shown = *this;
  // The wildcard addresses mean every interface and are no destination for a browser, so the link
  // names the loopback of the same family.
  if (host == "0.0.0.0") shown.host = "127.0.0.1";
  if (host == "::") shown.host = "::1";
  return "http://" + shown.text() + "/";
}

Result<ListenAddress> parseListen(std::string_view text) {
  const Failure notAddress{"'" + std::string(text) + "' is no [ADDR:]PORT (a port from 0 to 65535)"};
  ListenAddress listen;
  std::string_view port = text;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find("]:");
    // In "[::1]:8080" `close` is 4, leaving "::1" and "8080". A `close` of 1 means empty brackets.
    if (close == std::string_view::npos || close < 2) return notAddress;
    listen.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    listen.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    // An IPv6 address needs its brackets, or its last group would read as the port.
    if (listen.host.empty() || isV6(listen.host)) return notAddress;
  }
  // Text without a colon is the port alone, and the host keeps its default.
  const auto number = parsePort(port);
  if (!number) return notAddress;
  listen.port = *number;
  return listen;
}

HttpConfig readHttpConfig(const IniReader& ini) {
  HttpConfig c;
  c.Listen = ini.readString(kSection, "Listen", "");
  c.PasswordFile = ini.readString(kSection, "PasswordFile", "");
  return c;
}

void applyHttpOption(HttpConfig& config, const std::optional<std::string>& option) {
  if (option) config.Listen = *option;
}

}  // namespace inc
