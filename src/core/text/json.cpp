/*
 * Writes text and numbers as JSON by appending bytes to a std::string, without checking that the
 * text is well-formed UTF-8.
 */
#include "core/text/json.h"

#include <charconv>
#include <cmath>

namespace inc {

void appendJsonString(std::string& out, std::string_view text, JsonControls controls) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (char c : text) {
    // Where plain char is signed, the bytes of a Cyrillic letter are negative and would be taken
    // for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 0x20) {
      out += c;
    } else if (controls == JsonControls::ShortForms && (c == '\n' || c == '\r' || c == '\t')) {
      out += '\\';
      out += c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
    } else {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  out += '"';
}

std::string jsonString(std::string_view text, JsonControls controls) {
  std::string out;
  appendJsonString(out, text, controls);
  return out;
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace inc
