#pragma once
// Where the dashboard listens: section "Http" of the configuration file, with
// `--http [ADDR:]PORT` over it for one run. The program only reads this section.
#include <optional>
#include <string>
#include <string_view>

#include "core/config/ini_file.h"
#include "core/result.h"

namespace inc {

// An address and a port to listen on. Port 0 lets the system choose a free one (the address in
// use is told at start, so a test can find it).
struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 0;
  // "127.0.0.1:8080", an IPv6 address in brackets.
  std::string text() const;
  // "http://127.0.0.1:8080/"; a wildcard address names this computer's loopback instead, which
  // is at least one address that reaches it.
  std::string url() const;
};

// "PORT" (on 127.0.0.1), "ADDR:PORT" or "[v6 address]:PORT"; a failure saying what was wrong.
Result<ListenAddress> parseListen(std::string_view text);

struct HttpConfig {
  std::string Listen;        // empty: the dashboard is off
  std::string PasswordFile;  // set: every request needs HTTP basic authentication

  bool enabled() const { return !Listen.empty(); }
};

HttpConfig readHttpConfig(const IniReader& ini);
// `--http [ADDR:]PORT` over the file's Listen (checked by the command line first).
void applyHttpOption(HttpConfig& config, const std::optional<std::string>& option);

}  // namespace inc
