/*
 * Writes one integer setting to the ini file, sending recognised colours through saveColor() and
 * everything else through a plain write sequence, with one message box for a failure of either.
 */
#include "core/config/color_store.h"

#include <limits>
#include <optional>

#include "core/config/ini_file.h"
#include "core/config/settings.h"

namespace inc {
namespace {

std::optional<ColorKey> colorKeyNamed(std::string_view key) {
  for (ColorKey color : kAllColorTargets)
    if (colorKey(color) == key) return color;
  return std::nullopt;
}

}  // namespace

void IniColorStore::writeInteger(std::string_view section, std::string_view key, long long value) {
  Status written;
  const auto color = colorKeyNamed(key);
  // The range is checked before the value is narrowed to int; -1 or 2147483648 takes the other
  // branch and is written in full.
  if (section == kColorSection && color && value >= 0 && value <= std::numeric_limits<int>::max()) {
    written = saveColor(iniPath_, *color, static_cast<int>(value));
  } else {
    IniWriteSequence ini(iniPath_);
    ini.writeInteger(section, key, value);
    written = ini.commit();
  }
  if (!written) dialogs_.showMessage(written.error());
}

}  // namespace inc
