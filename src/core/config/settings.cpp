/*
 * Turns the configuration file into a Settings plus a list of problems for the operator, and
 * writes the settings back in groups. On the way in, the file content becomes a document, then an
 * IniReader, and CheckedReader takes the values from it, replacing what it cannot use and noting
 * why. Most keys go through the table of settingKeys(); the serial port and the controller words
 * have their own readers and writers. On the way out, the write functions only queue keys in an
 * IniWriteSequence, and the save functions create that sequence, fill it and commit it once.
 */
#include "core/config/settings.h"

#include <algorithm>
#include <climits>
#include <type_traits>
#include <variant>

#include "core/config/setting_keys.h"
#include "core/text/cp1251.h"

namespace inc {
namespace {

using Kind = SettingProblem::Kind;

// A value as the file holds it, for a message: UTF-8, control characters shown as '?', long
// values cut.
std::string shownValue(std::string_view raw) {
  // Counts bytes of the file. In Windows-1251 one byte is one character, so the cut cannot split a
  // letter, as it could after the conversion to UTF-8.
  constexpr std::size_t kShownBytes = 60;
  std::string text = cp1251ToUtf8(raw.substr(0, kShownBytes));
  // The cast matters where char is signed: the UTF-8 bytes of a Cyrillic letter would be negative,
  // count as below 0x20 and turn into '?'.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // Compares the raw length, since the converted text may be longer: 60 Cyrillic letters take 120
  // bytes in UTF-8 and are still shown whole, while a 61st byte brings the ellipsis.
  if (raw.size() > kShownBytes) text += "…";
  return text;
}

// Reads the keys as IniReader does, and notes each value present in the file that it cannot
// take as it stands (when asked to: the settings dialog and the analysis window read again
// what start-up has already told).
class CheckedReader {
 public:
  CheckedReader(const IniReader& ini, std::vector<SettingProblem>* problems)
      : ini_(ini), problems_(problems) {}

  // For text keys, which accept whatever the file holds and so have no problem to note.
  const IniReader& ini() const { return ini_; }

  // A missing key gives `fallback` silently, and `fallback` itself is not checked against the
  // range. Both ends of the range are allowed values.
  std::int32_t integer(std::string_view section, std::string_view key, std::int32_t fallback,
                       int min = INT_MIN, int max = INT_MAX,
                       SettingKey::Outside outside = SettingKey::Outside::Default) {
    const auto raw = ini_.rawValue(section, key);
    if (!raw) return fallback;
    const auto parsed = parseIniInteger(*raw);
    // Also reached by a number outside 32 bits, so 3000000000 is reported as not a number and not
    // as out of range.
    if (!parsed) {
      note({Kind::NotANumber, std::string(section), std::string(key), shownValue(*raw),
            std::to_string(fallback)});
      return fallback;
    }
    if (*parsed >= min && *parsed <= max) return *parsed;
    // With "-5" in the file, "GainY" is held at its lower end 0, while "TimeSound", whose row asks
    // for the default, gives 3.
    const int used =
        outside == SettingKey::Outside::NearestEnd ? std::clamp<int>(*parsed, min, max) : fallback;
    note({Kind::OutOfRange, std::string(section), std::string(key), shownValue(*raw), std::to_string(used),
          min, max});
    return used;
  }

  // Any non-zero number is true, so 2 counts as true without a note; a word such as "yes" is no
  // number, which gives `fallback` and a note.
  bool boolean(std::string_view section, std::string_view key, bool fallback) {
    return integer(section, key, fallback ? 1 : 0) != 0;
  }

  // A text from a fixed list: one that is not in it gives `fallback` (whose text is
  // `fallbackText`).
  template <typename T>
  T listed(std::string_view section, std::string_view key, std::optional<T> (*parse)(std::string_view),
           T current, T fallback, std::string_view fallbackText) {
    // A missing key and an unusable one differ here: the first keeps `current`, the second gives
    // `fallback`. The raw bytes serve for this test and for the message, while `parse` gets the
    // text as readString returns it.
    const auto raw = ini_.rawValue(section, key);
    if (!raw) return current;
    if (const auto value = parse(ini_.readString(section, key, ""))) return *value;
    note({Kind::NotListed, std::string(section), std::string(key), shownValue(*raw),
          std::string(fallbackText)});
    return fallback;
  }

  void note(SettingProblem problem) {
    if (problems_ != nullptr) problems_->push_back(std::move(problem));
  }

 private:
  // Held by reference, so the reader has to outlive this object.
  const IniReader& ini_;
  // Null means that the caller wants no notes; the values read are the same either way.
  std::vector<SettingProblem>* problems_;
};

// A key the file lacks, or holds unusable, reads as its row's default.
void readKey(CheckedReader& in, const SettingKey& k, Settings& s) {
  std::visit(
      [&](auto field) {
        auto& value = field(s);
        using Value = std::remove_reference_t<decltype(value)>;
        // The default comes from the row and not from what `s` holds, so the result does not
        // depend on earlier contents. The copy also keeps a text default alive while readString
        // looks at it.
        const Value byDefault = field.byDefault();
        if constexpr (std::is_same_v<Value, int>)
          value = in.integer(k.section, k.key, byDefault, k.min, k.max, k.outside);
        else if constexpr (std::is_same_v<Value, bool>) value = in.boolean(k.section, k.key, byDefault);
        else value = in.ini().readString(k.section, k.key, byDefault);
      },
      k.field);
}

// Only queues the value; nothing reaches the disk before commit(). Numbers are not checked against
// the row's range here.
void writeKey(IniWriteSequence& ini, const SettingKey& k, const Settings& s) {
  std::visit(
      [&](auto field) {
        const auto& value = field(s);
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
  // One pass over the table for all the moments together, not one pass per moment. So "Width" and
  // "Height" stay between "Left" and "ChBoxGrafNagrev" when both closing moments are asked for.
  for (const SettingKey& k : settingKeys())
    if (((k.written == when) || ...)) writeKey(ini, k, s);
}

// A word read that does not fit in 16 bits keeps its low 16 bits (70000 -> 4464).
std::int16_t lowSixteenBits(std::int32_t v) {
  // The upper half of the range becomes negative: 40000 has the same 16 bits as -25536. Going
  // through unsigned types keeps the bits as they are.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

void readEeprom(CheckedReader& in, ControllerParams& p) {
  for (std::size_t i = 0; i < ControllerParams::kWords; ++i) {
    const std::string_view key = ControllerParams::kWordKeys[i];
    // The word already in `p` serves as the default. A value that is no number therefore returns
    // that same word, and the comparison below adds no second problem.
    const std::int32_t read = in.integer(kEepromSection, key, p.words[i]);
    p.words[i] = lowSixteenBits(read);
    if (p.words[i] != read)
      in.note({Kind::CutTo16Bits, std::string(kEepromSection), std::string(key), std::to_string(read),
               std::to_string(p.words[i])});
  }
  p.Lread = in.ini().readString(kEepromSection, "Lread", p.Lread);
}

void readPort(CheckedReader& in, ComPortSettings& p) {
  const IniReader& ini = in.ini();
  constexpr std::string_view s = kComPort1Section;
  p.port = ini.readString(s, "Port", p.port);
  // A missing key keeps the caller's speed, while an unknown text gives 9600. The speed has to be
  // settled first, because "CustomBaudRate" is looked at only when the result is Custom.
  p.baudRate = in.listed(s, "BaudRate", parseBaudRate, p.baudRate, BaudRate::Br9600, "9600");
  // A speed of 0 or below opens no port.
  if (p.baudRate == BaudRate::Custom) p.customBaudRate = in.integer(s, "CustomBaudRate", p.customBaudRate, 1);
  p.stopBits = in.listed(s, "StopBits", parseStopBits, p.stopBits, StopBits::One, "1");
  p.dataBits = in.listed(s, "DataBits", parseDataBits, p.dataBits, 8, "8");
  p.parity = in.listed(s, "Parity", parseParity, p.parity, Parity::None, "None");
  // The file has one word for the whole of `p.flow`. The current flow settings are summed up into
  // that word to stand in for a missing key, and the word that results is then applied to them.
  const FlowControl flow = in.listed(s, "FlowControl", parseFlowControl, summarizeFlow(p.flow),
                                     FlowControl::Custom, flowControlText(FlowControl::Custom));
  applyFlowControl(flow, p.flow);
}

// The problem of the whole file, when it has one; the document to read otherwise.
std::optional<IniDocument> readableDocument(const IniFileContent& file,
                                            std::vector<SettingProblem>& problems) {
  using State = IniFileContent::State;
  switch (file.state) {
    // No problem is noted for a missing file: an empty document lets each key fall back to its
    // default in the usual way.
    case State::Absent: return IniDocument{};
    case State::Unreadable:
      problems.push_back({Kind::FileUnreadable, "", "", file.reason, ""});
      return std::nullopt;
    case State::Binary:
      // describeSettingProblem compares with this exact text to decide whether to mention the
      // backup, so the two have to be changed together.
      problems.push_back({Kind::NotIni, "", "", "двоичные данные", ""});
      return std::nullopt;
    case State::Text: break;
  }
  IniDocument doc = IniDocument::parse(file.bytes);
  // The document is still returned. None of its keys can be found, so the defaults result and this
  // one problem stands for the whole file.
  if (doc.lacksSections()) problems.push_back({Kind::NotIni, "", "", "ни одного раздела", ""});
  return doc;
}

std::string rangeText(const SettingProblem& p) {
  // With no upper limit the value can only have been too small, so the text names just the lower
  // end: a font size of 0 reads "меньше 1".
  if (p.max == INT_MAX) return "меньше " + std::to_string(p.min);
  if (p.min == INT_MIN) return "больше " + std::to_string(p.max);
  return "вне пределов " + std::to_string(p.min) + "…" + std::to_string(p.max);
}

}  // namespace

// What `p` holds on entry is kept for the keys that are missing, so the caller should fill it with
// sensible values first.
void readComPortSettings(const IniReader& ini, ComPortSettings& p, std::vector<SettingProblem>* problems) {
  CheckedReader in(ini, problems);
  readPort(in, p);
}

// The problems are listed in the order of reading: the table's keys, then the serial port, then
// the controller words.
Settings readSettings(const IniReader& ini, std::vector<SettingProblem>* problems) {
  CheckedReader in(ini, problems);
  Settings s;
  for (const SettingKey& k : settingKeys()) readKey(in, k, s);
  readPort(in, s.ComPort1.port);
  readEeprom(in, s.Eeprom);
  return s;
}

LoadedSettings loadSettingsChecked(const std::filesystem::path& iniPath) {
  return settingsFromFile(readIniFile(iniPath));
}

// Works on content already in memory, so the file is read only once. When there is no document to
// read, `loaded.settings` keeps the defaults its constructor gave it.
LoadedSettings settingsFromFile(const IniFileContent& file) {
  LoadedSettings loaded;
  if (const auto doc = readableDocument(file, loaded.problems))
    loaded.settings = readSettings(IniReader(*doc), &loaded.problems);
  return loaded;
}

Settings loadSettings(const std::filesystem::path& iniPath) { return loadSettingsChecked(iniPath).settings; }

std::string describeSettingProblem(const SettingProblem& p, const std::filesystem::path& iniPath) {
  const std::string defaults = "; используются значения по умолчанию";
  // The kinds that concern the whole file return from this switch; the rest concern one key and
  // share the sentence built at the end.
  switch (p.kind) {
    case Kind::FileUnreadable: return pathText(iniPath) + ": не читается (" + p.read + ")" + defaults;
    case Kind::NotIni: {
      std::string text = pathText(iniPath) + ": не файл INI (" + p.read + ")" + defaults;
      if (p.read == "двоичные данные")
        text += "; при записи настроек он будет сохранён как " +
                pathText(binaryIniBackupPath(iniPath).filename());
      return text;
    }
    default: break;
  }
  std::string why;
  switch (p.kind) {
    case Kind::NotANumber: why = "не число"; break;
    case Kind::OutOfRange: why = rangeText(p); break;
    case Kind::NotListed: why = "нет среди допустимых значений"; break;
    // Catches each kind not named above, so a new kind needs its own case or it will be described
    // as a 16-bit cut.
    default: why = "не умещается в 16 бит"; break;
  }
  // For a "Size" of 0 the part after the file name reads: [Font] Size = «0»: меньше 1,
  // используется 8.
  return pathText(iniPath.filename()) + ": [" + p.section + "] " + p.key + " = «" + p.read + "»: " + why +
         ", используется " + p.used;
}

void writeComPortSettings(IniWriteSequence& ini, const ComPortSettings& p) {
  ini.writeString(kComPort1Section, "Port", p.port)
      .writeString(kComPort1Section, "BaudRate", baudRateText(p.baudRate));
  // Mirrors readPort, which looks at this key only for a custom speed. With a listed speed, a line
  // already in the file stays there unchanged.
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
  // The words go out as they are held: one that was cut on reading is written back cut, 4464 in
  // place of 70000.
  for (std::size_t i = 0; i < ControllerParams::kWords; ++i)
    ini.writeInteger(kEepromSection, ControllerParams::kWordKeys[i], s.Eeprom.words[i]);
  ini.writeString(kEepromSection, "Lread", s.Eeprom.Lread);
}

void writeDialogSettings(IniWriteSequence& ini, const Settings& s) { writeKeys(ini, s, WrittenAt::Dialog); }

// Writes one colour without needing a Settings. The key name comes from colorKey, as in the
// table's rows, so reading finds the value again.
void writeColor(IniWriteSequence& ini, ColorKey key, int color) {
  ini.writeInteger(kColorSection, colorKey(key), color);
}

// The other members of this temporary Settings hold defaults, which must not reach the file. The
// moment LogFontChosen selects just "Name" and "Size", so they do not.
void writeLogFont(IniWriteSequence& ini, const std::string& name, int size) {
  Settings s;
  s.Font.Name = name;
  s.Font.Size = size;
  writeKeys(ini, s, WrittenAt::LogFontChosen);
}

// Works like writeLogFont; the moment AnalysisFontChosen selects "NameLog" and "SizeLog".
void writeAnalysisFont(IniWriteSequence& ini, const std::string& name, int size) {
  Settings s;
  s.Font.NameLog = name;
  s.Font.SizeLog = size;
  writeKeys(ini, s, WrittenAt::AnalysisFontChosen);
}

// Both groups share one sequence and one commit, so the port and the closing keys are saved
// together or not at all. The port's keys are queued first.
Status saveAtClose(const std::filesystem::path& iniPath, const Settings& s, bool windowIsNormal) {
  IniWriteSequence ini(iniPath);
  writeComPortSettings(ini, s.ComPort1.port);
  writeClosingSettings(ini, s, windowIsNormal);
  return ini.commit();
}

// As in the other save functions, the commit is the step that writes: a sequence that goes out of
// scope without it leaves the file untouched.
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
