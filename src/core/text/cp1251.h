#pragma once
// Windows-1251 <-> UTF-8. Files (configuration, logs) are Windows-1251 on disk; the program
// works in UTF-8. Conversion happens only at the file boundary.
#include <string>
#include <string_view>

#include "core/text/utf8.h"  // isValidUtf8, the test before a file is taken as UTF-8

namespace inc {

// Every byte has a meaning in Windows-1251 (the unassigned 0x98 maps to U+0098), so decoding
// never fails and encoding the result gives the same bytes back.
std::string cp1251ToUtf8(std::string_view bytes);
void appendCp1251AsUtf8(std::string& out, std::string_view bytes);

// Characters that Windows-1251 cannot hold, and malformed UTF-8, become '?'.
std::string utf8ToCp1251(std::string_view utf8);
// The same, appended to `out` (which keeps its capacity: nothing is allocated once it is large
// enough, as on the per-reading path).
void appendUtf8AsCp1251(std::string& out, std::string_view utf8);

}  // namespace inc
