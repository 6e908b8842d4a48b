#pragma once
// Everything the program keeps in its configuration file, section by section and key by key.
// Members carry the names of their keys. Their defaults are in the key table (setting_keys.cpp),
// one row per key, which also says how each is read and written: a Settings starts with every
// member at its row's default.
//
// Every key is read at start; the settings dialog reads again the keys it writes, and the
// analysis window reads "NameLog"/"SizeLog" each time it opens. When each key is written, and in
// which order, is the table in setting_keys.cpp.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/alarm/alarm_bands.h"
#include "core/config/com_port_settings.h"
#include "core/config/ini_file.h"
#include "core/graph/chart_colors.h"
#include "core/graph/chart_presenter.h"
#include "core/params/controller_params.h"

namespace inc {

inline constexpr char kConfigFileName[] = "incubator.ini";

struct FormSettings {
  static constexpr int kMinWidth = 557, kMinHeight = 400;  // the main window's smallest size
  int Top{};
  int Left{};
  int Width{};             // read as at least kMinWidth
  int Height{};            // read as at least kMinHeight
  bool InitMax{};          // the window starts maximised
  bool ChBoxGrafNagrev{};  // the output curve is drawn
  bool MinToTrey{};        // minimising hides the program in the notification area
  bool StartInTrey{};      // the program starts hidden in the notification area
};

// Positions outside a scroll bar's range are read as the nearest end of it.
struct ScrollBarSettings {
  static constexpr int kGainYMax = ChartPresenter::kGainYMax, kPosYMax = ChartPresenter::kPosYMax,
                       kXScaleMax = ChartPresenter::kXScaleMax;
  int GainY{};
  int PosY{};
  int XScale{};  // the chart window is XScale + 50 lines long
  // The output curve's offset and height, as the operator typed them.
  std::string OfsetNagreCurve;
  std::string HeightNagreCurve;
};

struct AlarmSettings {
  int T1_HI{}, T1_LOW{};  // tenths of a degree
  int T2_HI{}, T2_LOW{};  // tenths of a degree
  int T3_HI{}, T3_LOW{};  // humidity band, per cent
  std::string Sound;
  int TimeSound{};  // seconds between two alarm sounds
  bool T1_enable{};
  bool T2_enable{};
  bool HM_enable{};
};

struct ComPort1Settings {
  ComPortSettings port;  // the serial component's own keys
  bool OpenStart{};
  bool SignalOffData{};       // NoDataAlarmEnabled
  bool SignalOffDataSound{};  // NoDataSoundEnabled
};

struct TemperatureSettings {
  bool Okruglenie{};  // RoundTemperatures
  bool ShowWindow{};  // FloatingWindowEnabled
};

// The colours as read, 24-bit RGB with red in the low byte; a colour is one of the chart's
// colour targets.
using ColorSettings = ColorSet<int>;
using ColorKey = ColorTarget;
inline int& colorOf(ColorSettings& colors, ColorKey key) { return colors[key]; }
inline int colorOf(const ColorSettings& colors, ColorKey key) { return colors[key]; }

struct FontSettings {
  std::string Name;  // the reading log's text
  int Size{};
  std::string NameLog;  // the output event analysis window's text
  int SizeLog{};
};

struct LogFileSettings {
  int Time{};  // SaveIntervalMinutes; 0 = no periodic save
};

struct ProgrammSettings {
  bool SHT10{};  // the settings dialog's hidden check box
};

struct Settings {
  Settings();
  FormSettings Form;
  ScrollBarSettings ScrollBar;
  AlarmSettings Alarm;
  ComPort1Settings ComPort1;
  TemperatureSettings Temperature;
  ColorSettings Color;
  FontSettings Font;
  LogFileSettings LogFile;
  ControllerParams Eeprom;  // the 24 words (held as signed 16 bits) and "Lread"
  ProgrammSettings Programm;
};

// A value of the configuration file the program could not take as it stands, or a file it
// could not read at all. Each is told once when the program starts (the monitor on stderr, the
// window in its status bar), so that a bad hand edit does not silently change how it works.
struct SettingProblem {
  enum class Kind {
    NotANumber,      // an integer or boolean key whose text is no integer: the default
    OutOfRange,      // an integer the program cannot use: the default, or the nearer end
    NotListed,       // a serial setting that is not in its list: the list's fallback
    CutTo16Bits,     // a controller parameter word outside 16 bits: its low 16 bits
    FileUnreadable,  // the file exists but cannot be read (a directory, no permission)
    NotIni,          // the file holds no INI text: binary bytes, or lines without a section
  };
  Kind kind;
  std::string section, key;  // empty for a problem of the whole file
  std::string read;          // the value as the file holds it (UTF-8); for the file: why
  std::string used;          // the value taken instead, as the file would hold it
  int min = 0, max = 0;      // OutOfRange: the range
};

struct LoadedSettings {
  Settings settings;
  std::vector<SettingProblem> problems;
};

// Every key, each with its default when it is missing or does not convert; a file that cannot
// be read, or is binary, gives every default.
Settings loadSettings(const std::filesystem::path& iniPath);
// The same, with what could not be taken as it stood, in the order of the keys.
LoadedSettings loadSettingsChecked(const std::filesystem::path& iniPath);
// The same from the file as it was read (readIniFile), so that one read serves its other
// sections too.
LoadedSettings settingsFromFile(const IniFileContent& file);
// `problems`, when given, receives the values that could not be taken as they stood.
Settings readSettings(const IniReader& ini, std::vector<SettingProblem>* problems = nullptr);

// One problem as the operator reads it, naming the file, the section and key, the value read
// and the value used.
std::string describeSettingProblem(const SettingProblem& problem, const std::filesystem::path& iniPath);

// The serial component's keys; "FlowControl" "Custom" keeps the flow settings already in `port`.
void readComPortSettings(const IniReader& ini, ComPortSettings& port,
                         std::vector<SettingProblem>* problems = nullptr);

// The writers, one per moment of writing. Each adds its keys, in the order they are written, to
// a write sequence; the save... functions make the sequence, write it and return nullopt, or
// "Unable to write to <path>" when the file could not be written (then none of the keys is).

// The serial component stores its keys: first step of closing.
void writeComPortSettings(IniWriteSequence& ini, const ComPortSettings& port);
// The rest of closing: "Width" and "Height" only when the window is in its normal state.
void writeClosingSettings(IniWriteSequence& ini, const Settings& s, bool windowIsNormal);
// The settings dialog's "Да".
void writeDialogSettings(IniWriteSequence& ini, const Settings& s);
// One colour, when the operator picks it.
void writeColor(IniWriteSequence& ini, ColorKey key, int color);
// The reading log's font ("Name", "Size") and the analysis window's ("NameLog", "SizeLog"),
// when their font dialogs are confirmed.
void writeLogFont(IniWriteSequence& ini, const std::string& name, int size);
void writeAnalysisFont(IniWriteSequence& ini, const std::string& name, int size);

// Closing: the serial keys, then the rest of the closing keys.
Status saveAtClose(const std::filesystem::path& iniPath, const Settings& s, bool windowIsNormal);
Status saveComPortSettings(const std::filesystem::path& iniPath, const ComPortSettings& port);
Status saveDialogSettings(const std::filesystem::path& iniPath, const Settings& s);
Status saveColor(const std::filesystem::path& iniPath, ColorKey key, int color);
Status saveLogFont(const std::filesystem::path& iniPath, const std::string& name, int size);
Status saveAnalysisFont(const std::filesystem::path& iniPath, const std::string& name, int size);

}  // namespace inc
