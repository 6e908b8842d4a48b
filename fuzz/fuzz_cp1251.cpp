// Windows-1251 <-> UTF-8: every byte string survives the way to UTF-8 and back; any text
// survives the way to Windows-1251 and back except for the characters Windows-1251 lacks,
// which become '?', one for each.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text/cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = inc::cp1251ToUtf8(bytes);
  if (!inc::isValidUtf8(utf8) || inc::utf8ToCp1251(utf8) != bytes) std::abort();
  std::string appended = "x";
  inc::appendCp1251AsUtf8(appended, bytes);
  if (appended != "x" + utf8) std::abort();

  // The bytes taken as UTF-8 text (which they may not be).
  const std::string narrowed = inc::utf8ToCp1251(bytes);
  if (inc::utf8ToCp1251(inc::cp1251ToUtf8(narrowed)) != narrowed) std::abort();
  if (inc::isValidUtf8(bytes)) {
    // One byte per character: as many bytes as the text has characters.
    std::size_t characters = 0;
    for (char c : bytes) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (narrowed.size() != characters) std::abort();
    const std::string back = inc::cp1251ToUtf8(narrowed);
    if (narrowed.find('?') == std::string::npos && back != bytes) std::abort();
  }
  return 0;
}
