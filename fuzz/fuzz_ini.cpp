// The configuration file: any file parses; a key set in it and written out reads back as set,
// and every other key reads as before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/config/ini_file.h"

namespace {

// A section or key name as the program's own names are: letters, digits and '_'.
std::string name(FuzzedDataProvider& in) {
  static constexpr char kChars[] = "abcXYZ019_";
  std::string n(in.ConsumeIntegralInRange<std::size_t>(1, 4), 'a');
  for (char& c : n) c = kChars[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kChars - 2)];
  return n;
}

// A value: any bytes but the control characters other than the tab (line breaks end a line in
// the file, and the writer turns every control character into a blank).
std::string value(FuzzedDataProvider& in) {
  std::string v = in.ConsumeRandomLengthString(40);
  for (char& c : v)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  return v;
}

}  // namespace

std::optional<std::string> readBack(const inc::IniDocument& doc, const std::string& section,
                                    const std::string& key) {
  const inc::IniReader reader(doc);  // the value is a view into the reader
  const auto v = reader.rawValue(section, key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = name(in), key = name(in), other = name(in), val = value(in);
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  inc::IniDocument doc = inc::IniDocument::parse(bytes);
  const auto beforeA = readBack(doc, section, other);
  const auto beforeB = readBack(doc, other, key);
  inc::IniReader(doc).readString(section, key, "");
  inc::IniReader(doc).readInteger(section, key, 0);

  doc.set(section, key, val);
  const inc::IniDocument reread = inc::IniDocument::parse(doc.serialize());
  if (readBack(reread, section, key) != val) std::abort();
  if (!inc::equalsNoCase(other, key) && readBack(reread, section, other) != beforeA) std::abort();
  if (!inc::equalsNoCase(other, section) && readBack(reread, other, key) != beforeB) std::abort();
  return 0;
}
