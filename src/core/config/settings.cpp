#include "core/config/settings.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "core/config/setting_keys.h"

namespace inc {
namespace {

// Each key is read with its member's current value as the default: a fresh Settings holds the
// defaults of every key.
void readKey(const IniReader& ini, const SettingKey& k, Settings& s) {
  std::visit(
      [&](auto field) {
        auto& value = field(s);
        using Value = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, int>)
          value = std::clamp<int>(ini.readInteger(k.section, k.key, value), k.min, k.max);
        else if constexpr (std::is_same_v<Value, bool>) value = ini.readBool(k.section, k.key, value);
        else value = ini.readString(k.section, k.key, value);
      },
      k.field);
}

void writeKey(IniWriteSequence& ini, const SettingKey& k, const Settings& s) {
  // The field functions name members of a mutable Settings; here they are only read.
  Settings& fields = const_cast<Settings&>(s);
  std::visit(
      [&](auto field) {
        const auto& value = field(fields);
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, int>) ini.writeInteger(k.section, k.key, value);
        else if constexpr (std::is_same_v<Value, bool>) ini.writeBool(k.section, k.key, value);
        else ini.writeString(k.section, k.key, value);
      },
      k.field);
}

// The keys of the moments `when`, in the table's order.
template <typename... Moments>
void writeKeys(IniWriteSequence& ini, const Settings& s, Moments... when) {
  for (const SettingKey& k : settingKeys())
    if (((k.written == when) || ...)) writeKey(ini, k, s);
}

// A word read that does not fit in 16 bits keeps its low 16 bits (70000 -> 4464).
std::int16_t lowSixteenBits(std::int32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

void readEeprom(const IniReader& ini, ControllerParams& p) {
  for (std::size_t i = 0; i < ControllerParams::kWords; ++i)
    p.words[i] = lowSixteenBits(ini.readInteger(kEepromSection, ControllerParams::kWordKeys[i], p.words[i]));
  p.Lread = ini.readString(kEepromSection, "Lread", p.Lread);
}

template <typename T>
T readListed(const IniReader& ini, std::string_view key, std::string_view currentText,
             std::optional<T> (*parse)(std::string_view), T fallback) {
  return parse(ini.readString(kComPort1Section, key, currentText)).value_or(fallback);
}

}  // namespace

void readComPortSettings(const IniReader& ini, ComPortSettings& p) {
  p.port = ini.readString(kComPort1Section, "Port", p.port);
  p.baudRate = readListed(ini, "BaudRate", baudRateText(p.baudRate), parseBaudRate, BaudRate::Br9600);
  if (p.baudRate == BaudRate::Custom)
    p.customBaudRate = ini.readInteger(kComPort1Section, "CustomBaudRate", p.customBaudRate);
  p.stopBits = readListed(ini, "StopBits", stopBitsText(p.stopBits), parseStopBits, StopBits::One);
  p.dataBits = readListed(ini, "DataBits", std::to_string(p.dataBits), parseDataBits, 8);
  p.parity = readListed(ini, "Parity", parityText(p.parity), parseParity, Parity::None);
  const FlowControl flow = readListed(ini, "FlowControl", flowControlText(summarizeFlow(p.flow)),
                                      parseFlowControl, FlowControl::Custom);
  applyFlowControl(flow, p.flow);
}

Settings readSettings(const IniReader& ini) {
  Settings s;
  for (const SettingKey& k : settingKeys()) readKey(ini, k, s);
  readComPortSettings(ini, s.ComPort1.port);
  readEeprom(ini, s.Eeprom);
  return s;
}

Settings loadSettings(const std::filesystem::path& iniPath) { return readSettings(IniReader(iniPath)); }

void writeComPortSettings(IniWriteSequence& ini, const ComPortSettings& p) {
  ini.writeString(kComPort1Section, "Port", p.port)
      .writeString(kComPort1Section, "BaudRate", baudRateText(p.baudRate));
  if (p.baudRate == BaudRate::Custom) ini.writeInteger(kComPort1Section, "CustomBaudRate", p.customBaudRate);
  ini.writeString(kComPort1Section, "StopBits", stopBitsText(p.stopBits))
      .writeInteger(kComPort1Section, "DataBits", p.dataBits)
      .writeString(kComPort1Section, "Parity", parityText(p.parity))
      .writeString(kComPort1Section, "FlowControl", flowControlText(summarizeFlow(p.flow)));
}

void writeClosingSettings(IniWriteSequence& ini, const Settings& s, bool windowIsNormal) {
  // A maximised or minimised window keeps its last normal size in the file.
  if (windowIsNormal) writeKeys(ini, s, WrittenAt::Closing, WrittenAt::ClosingNormalWindow);
  else writeKeys(ini, s, WrittenAt::Closing);
  for (std::size_t i = 0; i < ControllerParams::kWords; ++i)
    ini.writeInteger(kEepromSection, ControllerParams::kWordKeys[i], s.Eeprom.words[i]);
  ini.writeString(kEepromSection, "Lread", s.Eeprom.Lread);
}

void writeDialogSettings(IniWriteSequence& ini, const Settings& s) { writeKeys(ini, s, WrittenAt::Dialog); }

void writeColor(IniWriteSequence& ini, ColorKey key, int color) {
  ini.writeInteger(kColorSection, colorKey(key), color);
}

void writeLogFont(IniWriteSequence& ini, const std::string& name, int size) {
  Settings s;
  s.Font.Name = name;
  s.Font.Size = size;
  writeKeys(ini, s, WrittenAt::LogFontChosen);
}

void writeAnalysisFont(IniWriteSequence& ini, const std::string& name, int size) {
  Settings s;
  s.Font.NameLog = name;
  s.Font.SizeLog = size;
  writeKeys(ini, s, WrittenAt::AnalysisFontChosen);
}

Status saveAtClose(const std::filesystem::path& iniPath, const Settings& s, bool windowIsNormal) {
  IniWriteSequence ini(iniPath);
  writeComPortSettings(ini, s.ComPort1.port);
  writeClosingSettings(ini, s, windowIsNormal);
  return ini.commit();
}

Status saveComPortSettings(const std::filesystem::path& iniPath, const ComPortSettings& port) {
  IniWriteSequence ini(iniPath);
  writeComPortSettings(ini, port);
  return ini.commit();
}

Status saveDialogSettings(const std::filesystem::path& iniPath, const Settings& s) {
  IniWriteSequence ini(iniPath);
  writeDialogSettings(ini, s);
  return ini.commit();
}

Status saveColor(const std::filesystem::path& iniPath, ColorKey key, int color) {
  IniWriteSequence ini(iniPath);
  writeColor(ini, key, color);
  return ini.commit();
}

Status saveLogFont(const std::filesystem::path& iniPath, const std::string& name, int size) {
  IniWriteSequence ini(iniPath);
  writeLogFont(ini, name, size);
  return ini.commit();
}

Status saveAnalysisFont(const std::filesystem::path& iniPath, const std::string& name, int size) {
  IniWriteSequence ini(iniPath);
  writeAnalysisFont(ini, name, size);
  return ini.commit();
}

}  // namespace inc
