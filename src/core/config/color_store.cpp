#include "core/config/color_store.h"

#include <limits>
#include <optional>

#include "core/config/ini_file.h"
#include "core/config/settings.h"

namespace inc {
namespace {

std::optional<ColorKey> colorKeyNamed(std::string_view key) {
  constexpr std::pair<ColorTarget, ColorKey> kKeys[] = {
      {ColorTarget::T1, ColorKey::T1},         {ColorTarget::T2, ColorKey::T2},
      {ColorTarget::T3, ColorKey::T3},         {ColorTarget::HM, ColorKey::HM},
      {ColorTarget::Nagrev, ColorKey::Nagrev}, {ColorTarget::Fon, ColorKey::Fon},
      {ColorTarget::Gird, ColorKey::Gird}};
  for (const auto& [target, colorKeyValue] : kKeys)
    if (colorKey(target) == key) return colorKeyValue;
  return std::nullopt;
}

}  // namespace

void IniColorStore::writeInteger(std::string_view section, std::string_view key, long long value) {
  WriteFailure failure;
  const auto color = colorKeyNamed(key);
  if (section == kColorSection && color && value >= 0 && value <= std::numeric_limits<int>::max()) {
    failure = saveColor(iniPath_, *color, static_cast<int>(value));
  } else {
    IniWriteSequence ini(iniPath_);
    ini.writeInteger(section, key, value);
    failure = ini.commit();
  }
  if (failure) dialogs_.showMessage(*failure);
}

}  // namespace inc
