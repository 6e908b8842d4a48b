#include "core/http/http_requests.h"

#include <array>
#include <charconv>
#include <string>

namespace inc {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard base64 with optional padding; nothing when a character does not belong.
std::optional<std::string> base64Decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = base64Value(c);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ (b.empty() ? 0 : b[i % b.size()]));
  return diff == 0;
}

}  // namespace

DashboardRoute dashboardRoute(std::string_view path) {
  if (path.find("..") != std::string_view::npos) return DashboardRoute::NotFound;
  if (path == "/") return DashboardRoute::Page;
  if (path == "/api/state") return DashboardRoute::State;
  if (path == "/api/readings") return DashboardRoute::Readings;
  if (path == "/api/events") return DashboardRoute::Events;
  return DashboardRoute::NotFound;
}

bool isReadOnlyMethod(std::string_view method) { return method == "GET" || method == "HEAD"; }

std::optional<std::size_t> readingsAsked(std::optional<std::string_view> lastParam) {
  if (!lastParam) return kDefaultReadings;
  std::size_t n = 0;
  const std::string_view t = *lastParam;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), n);
  if (res.ec == std::errc::result_out_of_range) return kMaxReadings;
  if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
  return n < kMaxReadings ? n : kMaxReadings;
}

bool basicAuthorizationMatches(std::string_view header, std::string_view password) {
  if (!startsWithNoCase(header, "Basic ")) return false;
  std::string_view token = header.substr(6);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  const auto decoded = base64Decode(token);
  if (!decoded) return false;
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return false;
  return equalInConstantTime(std::string_view(*decoded).substr(colon + 1), password);
}

}  // namespace inc
