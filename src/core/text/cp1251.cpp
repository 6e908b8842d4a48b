#include "core/text/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/text/utf8.h"

namespace inc {
namespace {

// Unicode code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char32_t decodeByte(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHigh[b - 0x80];
}

char encodeCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Length of the ASCII run at the start of `s`, eight bytes at a time.
std::size_t asciiPrefix(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

std::size_t utf8Length(unsigned char b) {
  return b < 0x80 ? 1 : (b >= 0xC0 || kHigh[b - 0x80] < 0x800) ? 2 : 3;
}

// Whether every byte is ASCII: one OR over all of them, which the compiler vectorizes.
bool isAscii(std::string_view s) {
  unsigned char any = 0;
  for (const char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The UTF-8 length of the Windows-1251 bytes.
std::size_t utf8SizeOf(std::string_view bytes) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t run = asciiPrefix(bytes.substr(i));
    size += run;
    i += run;
    if (i < bytes.size()) size += utf8Length(static_cast<unsigned char>(bytes[i++]));
  }
  return size;
}

// Writes the bytes as UTF-8 at `p`, which has room for all of it.
void writeAsUtf8(char* p, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t run = asciiPrefix(bytes.substr(i));
    std::memcpy(p, bytes.data() + i, run);
    p += run;
    i += run;
    if (i == bytes.size()) break;
    const char32_t cp = decodeByte(static_cast<unsigned char>(bytes[i++]));
    if (cp < 0x800) {
      *p++ = static_cast<char>(0xC0 | (cp >> 6));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *p++ = static_cast<char>(0xE0 | (cp >> 12));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

}  // namespace

void appendCp1251AsUtf8(std::string& out, std::string_view bytes) {
  // Opening a log file decodes megabytes line by line, nearly all of it ASCII: an all-ASCII
  // line (a reading without a status word) is copied as it stands. Other text is sized exactly
  // first, then filled, its ASCII counted and copied in runs.
  if (isAscii(bytes)) {
    out.append(bytes);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + utf8SizeOf(bytes));
  writeAsUtf8(out.data() + start, bytes);
}

std::string cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  appendCp1251AsUtf8(out, bytes);
  return out;
}

std::string utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  appendUtf8AsCp1251(out, utf8);
  return out;
}

void appendUtf8AsCp1251(std::string& out, std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    // A malformed sequence is one '?' for its first byte; the walk goes on after that byte.
    const auto s = decodeSequence(utf8, i);
    out += s ? encodeCodePoint(s->codePoint) : '?';
    i += s ? s->length : 1;
  }
}

}  // namespace inc
