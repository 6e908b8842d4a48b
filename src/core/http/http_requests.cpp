/*
 * Judges a request from its text alone, keeping no state between calls. scanRequestHead looks at
 * the raw bytes first: headEnd finds the blank line, then isWellFormedHead walks the lines up to
 * it with nextLine. The other public functions each take one piece of a parsed request, such as
 * the path, the method, a query value or a header, and answer independently of one another. The
 * small character tests in the unnamed namespace are shared by these checks.
 */
#include "core/http/http_requests.h"

#include <array>
#include <charconv>
#include <string>

namespace inc {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale and bytes of UTF-8 text
// pass through unchanged.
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
  // Each character adds 6 bits, and a byte is written once 8 are waiting. For "YTpi", Y (24) and T
  // (19) make 1555 with 12 bits; dropping the low 4 gives 97, 'a', and those 4 stay for the next
  // byte. The whole text decodes to "a:b". Bits already written drift off the top of `bits`, which
  // is unsigned so that this is well defined.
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

// Differences are gathered in `diff` instead of returning at the first one. The loop runs over
// `a`, so its length follows the text sent and not the password, which callers must pass as `b`.
// Unequal lengths set `diff` from the start, so the wrapped index into `b` cannot make a repeated
// text match.
bool equalInConstantTime(std::string_view a, std::string_view b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ (b.empty() ? 0 : b[i % b.size()]));
  return diff == 0;
}

// RFC 9110's token characters.
bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}
bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isTokenChar(c)) return false;
  return true;
}
// The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
// comparison. With it they count as visible.
bool isVisible(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7F; }
bool isFieldValueChar(char c) { return c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "METHOD SP target SP HTTP/d.d"
bool isRequestLine(std::string_view line) {
  const auto firstSpace = line.find(' ');
  if (firstSpace == std::string_view::npos || !isToken(line.substr(0, firstSpace))) return false;
  const auto secondSpace = line.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos) return false;
  // Two spaces in a row leave this empty, and the line is refused.
  const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  if (target.empty()) return false;
  for (char c : target)
    if (!isVisible(c)) return false;
  const std::string_view version = line.substr(secondSpace + 1);
  return version.size() == 8 && version.substr(0, 5) == "HTTP/" && isDigit(version[5]) && version[6] == '.' &&
         isDigit(version[7]);
}

// "name: value"; a line folded onto the one before (starting with a space) is refused.
bool isHeaderLine(std::string_view line) {
  // The name must be a token right up to the first colon, so "Host : x" fails on its space. Later
  // colons belong to the value, as in "Host: a:80".
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return false;
  for (char c : line.substr(colon + 1))
    if (!isFieldValueChar(c)) return false;
  return true;
}

// The next line of `head` from `pos`, without its CR LF (or bare LF); `pos` moves past it.
std::string_view nextLine(std::string_view head, std::size_t& pos) {
  // There must be a line feed at or after `pos`; without one, `lf + 1` would wrap to 0 and the
  // walk would start over. Heads cut by headEnd meet this, since they end with the blank line
  // where the caller stops.
  const auto lf = head.find('\n', pos);
  std::string_view line = head.substr(pos, lf - pos);
  pos = lf + 1;
  // One CR at most is removed. Any other CR stays in the line and fails the character tests.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool isWellFormedHead(std::string_view head) {
  std::size_t pos = 0;
  if (!isRequestLine(nextLine(head, pos))) return false;
  for (std::string_view line = nextLine(head, pos); !line.empty(); line = nextLine(head, pos))
    if (!isHeaderLine(line)) return false;
  return true;
}

// The end of the head (just past its blank line), or npos.
std::size_t headEnd(std::string_view received) {
  // Every line feed is tested for an empty line before it, so LF LF, LF CR LF and mixed endings
  // all count. A blank line at the very start also ends the head; it is then malformed, having no
  // request line.
  for (std::size_t lf = received.find('\n'); lf != std::string_view::npos; lf = received.find('\n', lf + 1)) {
    if (lf == 0) return 1;
    if (received[lf - 1] == '\n') return lf + 1;
    if (received[lf - 1] == '\r' && (lf == 1 || received[lf - 2] == '\n')) return lf + 1;
  }
  return std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool equalNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithNoCase(a, b); }

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool isZeroQuality(std::string_view params) {
  // The first q parameter decides. "q=0.000" holds nothing but zeros and dots, so it refuses;
  // "q=0.5" has a 5 and does not, nor does an empty value.
  for (std::size_t pos = 0; pos <= params.size();) {
    const auto semi = params.find(';', pos);
    const std::string_view param = trimmed(params.substr(pos, semi - pos));
    if (param.size() >= 2 && lower(param[0]) == 'q' && trimmed(param.substr(1)).starts_with('=')) {
      const std::string_view value = trimmed(trimmed(param.substr(1)).substr(1));
      return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
    }
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  return false;
}

}  // namespace

HeadScan scanRequestHead(std::string_view received, std::size_t maxHeadBytes) {
  const std::size_t end = headEnd(received);
  // Exactly `maxHeadBytes` without a blank line is still Incomplete; one byte more is TooLarge, so
  // a caller need not buffer without limit.
  if (end == std::string_view::npos)
    return {received.size() > maxHeadBytes ? HeadState::TooLarge : HeadState::Incomplete, 0};
  if (end > maxHeadBytes) return {HeadState::TooLarge, 0};
  return {isWellFormedHead(received.substr(0, end)) ? HeadState::Complete : HeadState::Malformed, end};
}

bool acceptsGzip(std::string_view acceptEncoding) {
  // The list is split at commas and the first acceptable item settles it: "br, gzip;q=0.5" passes
  // on its second item. An empty header has one empty item and gives false.
  for (std::size_t pos = 0; pos <= acceptEncoding.size();) {
    const auto comma = acceptEncoding.find(',', pos);
    const std::string_view item = acceptEncoding.substr(pos, comma - pos);
    const auto semi = item.find(';');
    const std::string_view coding = trimmed(item.substr(0, semi));
    if ((equalNoCase(coding, "gzip") || coding == "*") &&
        !(semi != std::string_view::npos && isZeroQuality(item.substr(semi + 1))))
      return true;
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return false;
}

// Paths are compared whole and case-sensitively, so "/api/state/" is NotFound.
DashboardRoute dashboardRoute(std::string_view path) {
  if (path.find("..") != std::string_view::npos) return DashboardRoute::NotFound;
  if (path == "/") return DashboardRoute::Page;
  if (path == "/api/state") return DashboardRoute::State;
  if (path == "/api/readings") return DashboardRoute::Readings;
  if (path == "/api/events") return DashboardRoute::Events;
  if (path == "/metrics") return DashboardRoute::Metrics;
  if (path == "/api/history") return DashboardRoute::History;
  if (path == "/api/days") return DashboardRoute::Days;
  if (path.starts_with(kDaysPrefix) && isDayDownloadName(path.substr(kDaysPrefix.size())))
    return DashboardRoute::DayFile;
  return DashboardRoute::NotFound;
}

bool isDayDownloadName(std::string_view name) {
  // The length is tested first, which keeps the fixed indexes below in range. Only the shape is
  // checked, not the calendar: "2024-13-45.csv" passes.
  if (name.size() != 14 || name[4] != '-' || name[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(name[i])) return false;
  return name.substr(10) == ".txt" || name.substr(10) == ".csv";
}

bool isReadOnlyMethod(std::string_view method) { return method == "GET" || method == "HEAD"; }

std::optional<std::size_t> readingsAsked(std::optional<std::string_view> lastParam) {
  if (!lastParam) return kDefaultReadings;
  std::size_t n = 0;
  const std::string_view t = *lastParam;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), n);
  // A number too large for size_t is still a number, so it is capped like 250000, which gives
  // 100000. Signs, spaces and trailing text, as in "-5" or "10x", give nothing.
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
  // The first colon ends the user name, so the password may hold colons itself: "ann:a:b" gives
  // "a:b".
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return false;
  return equalInConstantTime(std::string_view(*decoded).substr(colon + 1), password);
}

}  // namespace inc
