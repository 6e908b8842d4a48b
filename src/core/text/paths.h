#pragma once
// Paths and UTF-8 text: what the operator sees of a path, and a path from what was typed.
#include <filesystem>
#include <string>
#include <string_view>

namespace inc {

std::string pathText(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view utf8);

}  // namespace inc
