#pragma once
#include <string>
#include <string_view>

namespace inc::cli {

// A JSON string literal, quotes included; UTF-8 passes through.
std::string jsonString(std::string_view s);
// A JSON number: the shortest text that reads back as the same double.
std::string jsonNumber(double v);

}  // namespace inc::cli
