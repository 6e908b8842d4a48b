#pragma once
// JSON text for the program's outputs: the replay's lines, the MQTT payloads, the dashboard.
#include <string>
#include <string_view>

namespace inc {

// How a control character (below U+0020) is written inside a string literal. The MQTT payloads
// and the dashboard write every one as \u00XX; the replay's lines write the newline, the carriage
// return and the tab as \n, \r and \t, as a reader of the terminal expects them.
enum class JsonControls { Unicode, ShortForms };

// A JSON string literal of UTF-8 text, quotes included: the quote and the backslash escaped,
// control characters as `controls` says, everything else (UTF-8 included) as it is.
void appendJsonString(std::string& out, std::string_view text, JsonControls controls = JsonControls::Unicode);
std::string jsonString(std::string_view text, JsonControls controls = JsonControls::Unicode);

// A JSON number: the shortest text that reads back as the same double; null for an infinity or
// NaN, which JSON cannot write.
std::string jsonNumber(double value);

}  // namespace inc
