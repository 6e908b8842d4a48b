#include "core/config/settings.h"

#include <algorithm>

namespace inc {
namespace {

constexpr std::string_view kFormSection = "Form";
constexpr std::string_view kScrollBarSection = "ScrollBar";
constexpr std::string_view kAlarmSection = "Alarm";
constexpr std::string_view kComPort1Section = "ComPort1";
constexpr std::string_view kTemperatureSection = "Temperature";
constexpr std::string_view kColorSection = "Color";
constexpr std::string_view kFontSection = "Font";
constexpr std::string_view kLogFileSection = "LogFile";
constexpr std::string_view kEepromSection = "Eeprom";
constexpr std::string_view kProgrammSection = "Programm";

// Each reader passes the member's current value as the default: a fresh Settings holds the
// defaults of every key.
void readForm(const IniReader& ini, FormSettings& f) {
  f.Top = ini.readInteger(kFormSection, "Top", f.Top);
  f.Left = ini.readInteger(kFormSection, "Left", f.Left);
  f.Width = std::max(ini.readInteger(kFormSection, "Width", f.Width), FormSettings::kMinWidth);
  f.Height = std::max(ini.readInteger(kFormSection, "Height", f.Height), FormSettings::kMinHeight);
  f.InitMax = ini.readBool(kFormSection, "InitMax", f.InitMax);
  f.ChBoxGrafNagrev = ini.readBool(kFormSection, "ChBoxGrafNagrev", f.ChBoxGrafNagrev);
  f.MinToTrey = ini.readBool(kFormSection, "MinToTrey", f.MinToTrey);
  f.StartInTrey = ini.readBool(kFormSection, "StartInTrey", f.StartInTrey);
}

int readPosition(const IniReader& ini, std::string_view key, int current, int max) {
  return std::clamp(ini.readInteger(kScrollBarSection, key, current), 0, max);
}

void readScrollBar(const IniReader& ini, ScrollBarSettings& s) {
  s.GainY = readPosition(ini, "GainY", s.GainY, ScrollBarSettings::kGainYMax);
  s.PosY = readPosition(ini, "PosY", s.PosY, ScrollBarSettings::kPosYMax);
  s.XScale = readPosition(ini, "XScale", s.XScale, ScrollBarSettings::kXScaleMax);
  s.OfsetNagreCurve = ini.readString(kScrollBarSection, "OfsetNagreCurve", s.OfsetNagreCurve);
  s.HeightNagreCurve = ini.readString(kScrollBarSection, "HeightNagreCurve", s.HeightNagreCurve);
}

void readAlarm(const IniReader& ini, AlarmSettings& a) {
  a.T1_HI = ini.readInteger(kAlarmSection, "T1_HI", a.T1_HI);
  a.T1_LOW = ini.readInteger(kAlarmSection, "T1_LOW", a.T1_LOW);
  a.T2_HI = ini.readInteger(kAlarmSection, "T2_HI", a.T2_HI);
  a.T2_LOW = ini.readInteger(kAlarmSection, "T2_LOW", a.T2_LOW);
  a.T3_HI = ini.readInteger(kAlarmSection, "T3_HI", a.T3_HI);
  a.T3_LOW = ini.readInteger(kAlarmSection, "T3_LOW", a.T3_LOW);
  a.Sound = ini.readString(kAlarmSection, "Sound", a.Sound);
  a.TimeSound = ini.readInteger(kAlarmSection, "TimeSound", a.TimeSound);
  a.T1_enable = ini.readBool(kAlarmSection, "T1_enable", a.T1_enable);
  a.T2_enable = ini.readBool(kAlarmSection, "T2_enable", a.T2_enable);
  a.HM_enable = ini.readBool(kAlarmSection, "HM_enable", a.HM_enable);
}

void readComPort1(const IniReader& ini, ComPort1Settings& c) {
  readComPortSettings(ini, c.port);
  c.OpenStart = ini.readBool(kComPort1Section, "OpenStart", c.OpenStart);
  c.SignalOffData = ini.readBool(kComPort1Section, "SignalOffData", c.SignalOffData);
  c.SignalOffDataSound = ini.readBool(kComPort1Section, "SignalOffDataSound", c.SignalOffDataSound);
}

void readColors(const IniReader& ini, ColorSettings& c) {
  c.T1 = ini.readInteger(kColorSection, "T1", c.T1);
  c.T2 = ini.readInteger(kColorSection, "T2", c.T2);
  c.T3 = ini.readInteger(kColorSection, "T3", c.T3);
  c.HM = ini.readInteger(kColorSection, "HM", c.HM);
  c.Nagrev = ini.readInteger(kColorSection, "Nagrev", c.Nagrev);
  c.Fon = ini.readInteger(kColorSection, "Fon", c.Fon);
  c.Gird = ini.readInteger(kColorSection, "Gird", c.Gird);
}

void readFonts(const IniReader& ini, FontSettings& f) {
  f.Name = ini.readString(kFontSection, "Name", f.Name);
  f.Size = ini.readInteger(kFontSection, "Size", f.Size);
  f.NameLog = ini.readString(kFontSection, "NameLog", f.NameLog);
  f.SizeLog = ini.readInteger(kFontSection, "SizeLog", f.SizeLog);
}

// A word read that does not fit in 16 bits keeps its low 16 bits (70000 -> 4464).
std::int16_t lowSixteenBits(std::int32_t v) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

void readEeprom(const IniReader& ini, ControllerParams& p) {
  for (std::size_t i = 0; i < ControllerParams::kWords; ++i)
    p.words[i] =
        lowSixteenBits(ini.readInteger(kEepromSection, ControllerParams::kWordKeys[i], p.words[i]));
  p.Lread = ini.readString(kEepromSection, "Lread", p.Lread);
}

template <typename T>
T readListed(const IniReader& ini, std::string_view key, std::string_view currentText,
             std::optional<T> (*parse)(std::string_view), T fallback) {
  return parse(ini.readString(kComPort1Section, key, currentText)).value_or(fallback);
}

template <typename Colors>
auto& colorMember(Colors& colors, ColorKey key) {
  switch (key) {
    case ColorKey::T1: return colors.T1;
    case ColorKey::T2: return colors.T2;
    case ColorKey::T3: return colors.T3;
    case ColorKey::HM: return colors.HM;
    case ColorKey::Nagrev: return colors.Nagrev;
    case ColorKey::Fon: return colors.Fon;
    case ColorKey::Gird: break;
  }
  return colors.Gird;
}

}  // namespace

int& colorOf(ColorSettings& colors, ColorKey key) { return colorMember(colors, key); }
int colorOf(const ColorSettings& colors, ColorKey key) { return colorMember(colors, key); }

void readComPortSettings(const IniReader& ini, ComPortSettings& p) {
  p.port = ini.readString(kComPort1Section, "Port", p.port);
  p.baudRate =
      readListed(ini, "BaudRate", baudRateText(p.baudRate), parseBaudRate, BaudRate::Br9600);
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
  readForm(ini, s.Form);
  readScrollBar(ini, s.ScrollBar);
  readAlarm(ini, s.Alarm);
  readComPort1(ini, s.ComPort1);
  s.Temperature.Okruglenie =
      ini.readBool(kTemperatureSection, "Okruglenie", s.Temperature.Okruglenie);
  s.Temperature.ShowWindow =
      ini.readBool(kTemperatureSection, "ShowWindow", s.Temperature.ShowWindow);
  readColors(ini, s.Color);
  readFonts(ini, s.Font);
  s.LogFile.Time = ini.readInteger(kLogFileSection, "Time", s.LogFile.Time);
  readEeprom(ini, s.Eeprom);
  s.Programm.SHT10 = ini.readBool(kProgrammSection, "SHT10", s.Programm.SHT10);
  return s;
}

Settings loadSettings(const std::filesystem::path& iniPath) {
  return readSettings(IniReader(iniPath));
}

void writeComPortSettings(IniWriteSequence& ini, const ComPortSettings& p) {
  ini.writeString(kComPort1Section, "Port", p.port)
      .writeString(kComPort1Section, "BaudRate", baudRateText(p.baudRate));
  if (p.baudRate == BaudRate::Custom)
    ini.writeInteger(kComPort1Section, "CustomBaudRate", p.customBaudRate);
  ini.writeString(kComPort1Section, "StopBits", stopBitsText(p.stopBits))
      .writeInteger(kComPort1Section, "DataBits", p.dataBits)
      .writeString(kComPort1Section, "Parity", parityText(p.parity))
      .writeString(kComPort1Section, "FlowControl", flowControlText(summarizeFlow(p.flow)));
}

void writeClosingSettings(IniWriteSequence& ini, const Settings& s, bool windowIsNormal) {
  ini.writeInteger(kFormSection, "Top", s.Form.Top).writeInteger(kFormSection, "Left", s.Form.Left);
  // A maximised or minimised window keeps its last normal size in the file.
  if (windowIsNormal)
    ini.writeInteger(kFormSection, "Width", s.Form.Width)
        .writeInteger(kFormSection, "Height", s.Form.Height);
  ini.writeBool(kFormSection, "ChBoxGrafNagrev", s.Form.ChBoxGrafNagrev)
      .writeBool(kFormSection, "InitMax", s.Form.InitMax)
      .writeInteger(kScrollBarSection, "GainY", s.ScrollBar.GainY)
      .writeInteger(kScrollBarSection, "PosY", s.ScrollBar.PosY)
      .writeInteger(kScrollBarSection, "XScale", s.ScrollBar.XScale)
      .writeInteger(kAlarmSection, "T1_HI", s.Alarm.T1_HI)
      .writeInteger(kAlarmSection, "T1_LOW", s.Alarm.T1_LOW)
      .writeInteger(kAlarmSection, "T2_HI", s.Alarm.T2_HI)
      .writeInteger(kAlarmSection, "T2_LOW", s.Alarm.T2_LOW)
      .writeInteger(kAlarmSection, "T3_HI", s.Alarm.T3_HI)
      .writeInteger(kAlarmSection, "T3_LOW", s.Alarm.T3_LOW)
      .writeString(kAlarmSection, "Sound", s.Alarm.Sound)
      .writeString(kScrollBarSection, "OfsetNagreCurve", s.ScrollBar.OfsetNagreCurve)
      .writeString(kScrollBarSection, "HeightNagreCurve", s.ScrollBar.HeightNagreCurve);
  for (std::size_t i = 0; i < ControllerParams::kWords; ++i)
    ini.writeInteger(kEepromSection, ControllerParams::kWordKeys[i], s.Eeprom.words[i]);
  ini.writeString(kEepromSection, "Lread", s.Eeprom.Lread);
}

void writeDialogSettings(IniWriteSequence& ini, const Settings& s) {
  ini.writeBool(kComPort1Section, "OpenStart", s.ComPort1.OpenStart)
      .writeBool(kComPort1Section, "SignalOffData", s.ComPort1.SignalOffData)
      .writeBool(kComPort1Section, "SignalOffDataSound", s.ComPort1.SignalOffDataSound)
      .writeBool(kFormSection, "StartInTrey", s.Form.StartInTrey)
      .writeBool(kFormSection, "MinToTrey", s.Form.MinToTrey)
      .writeInteger(kAlarmSection, "TimeSound", s.Alarm.TimeSound)
      .writeInteger(kLogFileSection, "Time", s.LogFile.Time)
      .writeBool(kAlarmSection, "T1_enable", s.Alarm.T1_enable)
      .writeBool(kAlarmSection, "T2_enable", s.Alarm.T2_enable)
      .writeBool(kAlarmSection, "HM_enable", s.Alarm.HM_enable)
      .writeBool(kTemperatureSection, "Okruglenie", s.Temperature.Okruglenie)
      .writeBool(kTemperatureSection, "ShowWindow", s.Temperature.ShowWindow)
      .writeBool(kProgrammSection, "SHT10", s.Programm.SHT10);
}

void writeColor(IniWriteSequence& ini, ColorKey key, int color) {
  static constexpr std::string_view kKeys[] = {"T1", "T2", "T3", "HM", "Nagrev", "Fon", "Gird"};
  ini.writeInteger(kColorSection, kKeys[static_cast<int>(key)], color);
}

void writeLogFont(IniWriteSequence& ini, const std::string& name, int size) {
  ini.writeString(kFontSection, "Name", name).writeInteger(kFontSection, "Size", size);
}

void writeAnalysisFont(IniWriteSequence& ini, const std::string& name, int size) {
  ini.writeString(kFontSection, "NameLog", name).writeInteger(kFontSection, "SizeLog", size);
}

WriteFailure saveAtClose(const std::filesystem::path& iniPath, const Settings& s,
                         bool windowIsNormal) {
  IniWriteSequence ini(iniPath);
  writeComPortSettings(ini, s.ComPort1.port);
  writeClosingSettings(ini, s, windowIsNormal);
  return ini.commit();
}

WriteFailure saveComPortSettings(const std::filesystem::path& iniPath,
                                 const ComPortSettings& port) {
  IniWriteSequence ini(iniPath);
  writeComPortSettings(ini, port);
  return ini.commit();
}

WriteFailure saveDialogSettings(const std::filesystem::path& iniPath, const Settings& s) {
  IniWriteSequence ini(iniPath);
  writeDialogSettings(ini, s);
  return ini.commit();
}

WriteFailure saveColor(const std::filesystem::path& iniPath, ColorKey key, int color) {
  IniWriteSequence ini(iniPath);
  writeColor(ini, key, color);
  return ini.commit();
}

WriteFailure saveLogFont(const std::filesystem::path& iniPath, const std::string& name, int size) {
  IniWriteSequence ini(iniPath);
  writeLogFont(ini, name, size);
  return ini.commit();
}

WriteFailure saveAnalysisFont(const std::filesystem::path& iniPath, const std::string& name,
                              int size) {
  IniWriteSequence ini(iniPath);
  writeAnalysisFont(ini, name, size);
  return ini.commit();
}

}  // namespace inc
