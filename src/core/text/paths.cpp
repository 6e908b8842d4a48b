/*
 * Converts between paths and UTF-8 in plain strings, through std::u8string so that the platform's
 * narrow encoding plays no part.
 */
#include "core/text/paths.h"

namespace inc {

std::string pathText(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace inc
