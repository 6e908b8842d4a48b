#pragma once
// gzip compression (zlib) of a whole answer body, for clients that accept it.
#include <optional>
#include <string>
#include <string_view>

namespace inc::platform {

// The gzip member holding `data`; nothing when zlib fails (the body then goes uncompressed).
std::optional<std::string> gzipCompress(std::string_view data);

}  // namespace inc::platform
