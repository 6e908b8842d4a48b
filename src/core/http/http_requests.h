#pragma once
// The rules of the dashboard's requests that need no server: which paths exist, which methods
// are served, and the check of a basic-authentication header. The HTTP itself is the server
// library's; these only judge what it parsed.
#include <cstddef>
#include <optional>
#include <string_view>

namespace inc {

enum class DashboardRoute { Page, State, Readings, Events, Metrics, History, Days, DayFile, NotFound };

// The path part of a request target (no query). A path holding ".." anywhere, in any spelling
// the library decoded it to, is no route: nothing outside these is ever served.
DashboardRoute dashboardRoute(std::string_view path);
// /days/<name>: a day's download, named in its exact form only ("yyyy-mm-dd.txt" or ".csv"),
// so that no request can name anything else in the log folder, or outside it.
constexpr std::string_view kDaysPrefix = "/days/";
bool isDayDownloadName(std::string_view name);
// Only GET and HEAD: no request can change anything.
bool isReadOnlyMethod(std::string_view method);

// /api/readings?last=N: the count asked for (default 2000, at most 100000), or nothing when the
// text is no whole number.
constexpr std::size_t kDefaultReadings = 2000;
constexpr std::size_t kMaxReadings = 100000;
std::optional<std::size_t> readingsAsked(std::optional<std::string_view> lastParam);

// Whether an Authorization header carries `password` by the basic scheme (any user name).
// Compared in constant time, so the answer's timing tells nothing of the password.
bool basicAuthorizationMatches(std::string_view header, std::string_view password);

// What the bytes received so far on a connection come to, judged before any server library parses
// them: the request line and headers must end (a blank line) within `maxHeadBytes`, and must be
// well formed: a method token, one space, a target of visible characters, one space, HTTP/d.d,
// then header lines of a token, a colon and a value without control characters.
enum class HeadState { Incomplete, Complete, Malformed, TooLarge };
struct HeadScan {
  HeadState state = HeadState::Incomplete;
  std::size_t length = 0;  // Complete: the bytes of the head, its blank line included
};
HeadScan scanRequestHead(std::string_view received, std::size_t maxHeadBytes);

// Whether an Accept-Encoding header lets the answer be gzip-compressed ("gzip" or "*", in any
// case, without q=0).
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace inc
