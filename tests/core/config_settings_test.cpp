// The program's keys: defaults, the reading of every encoding with its edge cases, the serial
// component's value lists, the write groups byte for byte, and the way into the station.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

#include "core/config/setting_keys.h"
#include "core/config/settings.h"
#include "core/station/station_settings.h"
#include "core/text/cp1251.h"
#include "test_support.h"

namespace inc {

// A key's test name and printed value: its section and key.
void PrintTo(const SettingKey& k, std::ostream* os) { *os << k.section << '/' << k.key; }

namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// "Последнее считывание 14.12.24 10:15:30" in Windows-1251.
const char* const kLastRead1251 =
    "\xCF\xEE\xF1\xEB\xE5\xE4\xED\xE5\xE5 \xF1\xF7\xE8\xF2\xFB\xE2\xE0\xED\xE8\xE5 "
    "14.12.24 10:15:30";

// Reads INI text straight from memory, so a case needs no file on disk. The string holds the
// file's raw bytes, Windows-1251 for Cyrillic, and no problem list is passed, so values that had
// to be replaced are replaced without a word here; the SettingsProblems tests pass a list instead.
Settings fromText(const std::string& ini) { return readSettings(IniReader(IniDocument::parse(ini))); }

// The defaults spelled out as literals rather than taken from the key table, so changing a default
// in the table fails here until this list is changed on purpose as well.
TEST(SettingsDefaults, EmptyDirectoryGivesEveryDefault) {
  TempDir dir;
  const Settings s = loadSettings(dir / kConfigFileName);
  // Loading only reads: a missing file gives the defaults and is not created by it. The first save
  // creates it, as the next test shows.
  EXPECT_FALSE(fs::exists(dir / kConfigFileName));

  EXPECT_EQ(s.Form.Top, 100);
  EXPECT_EQ(s.Form.Left, 100);
  EXPECT_EQ(s.Form.Width, 584);
  EXPECT_EQ(s.Form.Height, 703);
  EXPECT_FALSE(s.Form.InitMax || s.Form.ChBoxGrafNagrev || s.Form.MinToTrey || s.Form.StartInTrey);
  EXPECT_EQ(s.ScrollBar.GainY, 80);
  EXPECT_EQ(s.ScrollBar.PosY, 80);
  EXPECT_EQ(s.ScrollBar.XScale, 100);
  // The curve's offset and height are kept as text, with the decimal comma as written, and are not
  // turned into numbers on the way in or out.
  EXPECT_EQ(s.ScrollBar.OfsetNagreCurve, "38,0");
  EXPECT_EQ(s.ScrollBar.HeightNagreCurve, "0,5");
  EXPECT_EQ(s.Alarm.T1_HI, 390);
  EXPECT_EQ(s.Alarm.T1_LOW, 350);
  EXPECT_EQ(s.Alarm.T2_HI, 390);
  EXPECT_EQ(s.Alarm.T2_LOW, 350);
  EXPECT_EQ(s.Alarm.T3_HI, 90);
  EXPECT_EQ(s.Alarm.T3_LOW, 30);
  EXPECT_EQ(s.Alarm.Sound, "Windows XP - ошибка.wav");
  EXPECT_EQ(s.Alarm.TimeSound, 3);
  EXPECT_TRUE(s.Alarm.T1_enable && s.Alarm.T2_enable && s.Alarm.HM_enable);
  EXPECT_EQ(s.ComPort1.port, ComPortSettings{});
  // 4800 is the speed of a port whose settings name none. It differs from the 9600 used when
  // BaudRate is present but not a listed value, so the two fallbacks must not be merged.
  EXPECT_EQ(s.ComPort1.port.bitsPerSecond(), 4800);
  EXPECT_FALSE(s.ComPort1.OpenStart || s.ComPort1.SignalOffData || s.ComPort1.SignalOffDataSound);
  EXPECT_TRUE(s.Temperature.Okruglenie);
  EXPECT_FALSE(s.Temperature.ShowWindow);
  EXPECT_EQ(s.Color.T1, 0);
  EXPECT_EQ(s.Color.T2, 16711680);
  EXPECT_EQ(s.Color.T3, 8421440);
  EXPECT_EQ(s.Color.HM, 0);
  EXPECT_EQ(s.Color.Nagrev, 8421440);
  EXPECT_EQ(s.Color.Fon, 16777215);
  EXPECT_EQ(s.Color.Gird, 12632256);
  EXPECT_EQ(s.Font.Name, "MS Sans Serif");
  EXPECT_EQ(s.Font.Size, 8);
  EXPECT_EQ(s.Font.NameLog, "MS Sans Serif");
  EXPECT_EQ(s.Font.SizeLog, 8);
  EXPECT_EQ(s.LogFile.Time, 10);
  // Twenty-four words of 16 bits, all zero until a file or the controller supplies them; their
  // order is that of the [Eeprom] lines in kClosingFile.
  EXPECT_EQ(s.Eeprom.words, (std::array<std::int16_t, 24>{}));
  EXPECT_EQ(s.Eeprom.Lread, "");
  EXPECT_FALSE(s.Programm.SHT10);
}

// A single save into an empty directory writes just the key it is about: no other section or
// default appears in the file. error() is empty on success, so comparing it with "" prints the
// reason when a save fails.
TEST(SettingsDefaults, FirstWriteCreatesTheFile) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  EXPECT_EQ(saveColor(ini, ColorKey::T2, 255).error(), "");
  EXPECT_EQ(readBytes(ini), "[Color]\r\nT2=255\r\n");
  EXPECT_EQ(loadSettings(ini).Color.T2, 255);
}

// One row of the reading table: a small INI text, the member to look at and the number it must
// give.
struct ReadCase {
  const char* name;
  std::string ini;
  // Returns the member as a long, so that integers, booleans and enumerations can share one table
  // and one comparison.
  std::function<long(const Settings&)> field;
  long expected;
};

// Carries no state of its own; it only ties the parameter type to the suite. The plain TEST
// further down with the same suite name does not clash, because the parameterised cases are
// registered under the prefix EdgeCases/.
class SettingsReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReading, ValueFromTheFile) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(c.field(fromText(c.ini)), c.expected) << c.ini;
}

// These small readers are what the tables below name in their field column. Each returns one
// member as a long: a boolean becomes 0 or 1 and an enumeration its underlying number.
long width(const Settings& s) { return s.Form.Width; }
long height(const Settings& s) { return s.Form.Height; }
long xScale(const Settings& s) { return s.ScrollBar.XScale; }
long gainY(const Settings& s) { return s.ScrollBar.GainY; }
long posY(const Settings& s) { return s.ScrollBar.PosY; }
long t1Enable(const Settings& s) { return s.Alarm.T1_enable; }
long hmEnable(const Settings& s) { return s.Alarm.HM_enable; }
long timeSound(const Settings& s) { return s.Alarm.TimeSound; }
long t1High(const Settings& s) { return s.Alarm.T1_HI; }
// Asks for the resulting speed, not the stored BaudRate value, so a listed speed and a custom one
// are both compared as plain bits per second.
long baud(const Settings& s) { return s.ComPort1.port.bitsPerSecond(); }
long parity(const Settings& s) { return static_cast<long>(s.ComPort1.port.parity); }
long stopBits(const Settings& s) { return static_cast<long>(s.ComPort1.port.stopBits); }
long dataBits(const Settings& s) { return s.ComPort1.port.dataBits; }
// porog is the fourth [Eeprom] key, hence index 3; D_Koef below is the last of the 24, index 23. A
// key inserted earlier in that order would shift both.
long porog(const Settings& s) { return s.Eeprom.words[3]; }
long dKoef(const Settings& s) { return s.Eeprom.words[23]; }
long okruglenie(const Settings& s) { return s.Temperature.Okruglenie; }

// Three outcomes are told apart. Width, Height, XScale, GainY and PosY are held at the nearer end:
// 9999 gives 5000. Text that is no number, or one beyond 32 bits, gives the default, so
// Okruglenie=no stays 1 because that key's default is true. An Eeprom word that fits 32 bits but
// not 16 keeps its low 16 bits: 70000 - 65536 = 4464, 32768 becomes -32768 and $FFFF becomes -1.
// Hexadecimal is taken with 0x or $, and section and key names match in either case.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, SettingsReading,
    ::testing::Values(
        ReadCase{"NarrowWindowOpensAtTheMinimum", "[Form]\nWidth=300", width, 557},
        ReadCase{"WideWindow", "[Form]\nWidth=1200", width, 1200},
        ReadCase{"LowWindowOpensAtTheMinimum", "[Form]\nHeight=10", height, 400},
        ReadCase{"XScaleAboveRange", "[ScrollBar]\nXScale=9999", xScale, 5000},
        ReadCase{"XScaleBelowRange", "[ScrollBar]\nXScale=-3", xScale, 0},
        ReadCase{"GainYAboveRange", "[ScrollBar]\nGainY=101", gainY, 100},
        ReadCase{"PosYAboveRange", "[ScrollBar]\nPosY=500", posY, 120},
        ReadCase{"PosYInRange", "[ScrollBar]\nPosY=120", posY, 120},
        ReadCase{"EnableTwoIsTrue", "[Alarm]\nT1_enable=2", t1Enable, 1},
        ReadCase{"EnableYesIsTheDefault", "[Alarm]\nT1_enable=yes", t1Enable, 1},
        ReadCase{"EnableZeroIsFalse", "[Alarm]\nHM_enable=0", hmEnable, 0},
        ReadCase{"EnableHexZeroIsFalse", "[Alarm]\nHM_enable=$0", hmEnable, 0},
        ReadCase{"BooleanYesKeepsFalseDefault", "[Temperature]\nOkruglenie=no", okruglenie, 1},
        ReadCase{"TimeSoundHex0x", "[Alarm]\nTimeSound=0x0A", timeSound, 10},
        ReadCase{"TimeSoundHexDollar", "[Alarm]\nTimeSound=$0A", timeSound, 10},
        ReadCase{"TimeSoundOverflow", "[Alarm]\nTimeSound=99999999999", timeSound, 3},
        ReadCase{"BandNegative", "[Alarm]\nT1_HI=-5", t1High, -5},
        ReadCase{"BandNotANumber", "[Alarm]\nT1_HI=39,0", t1High, 390},
        ReadCase{"BaudWordGives9600", "[ComPort1]\nBaudRate=baud", baud, 9600},
        ReadCase{"BaudListed", "[ComPort1]\nBaudRate=115200", baud, 115200},
        ReadCase{"BaudCustom", "[ComPort1]\nBaudRate=custom\nCustomBaudRate=31250", baud, 31250},
        ReadCase{"CustomRateIgnoredUnlessCustom", "[ComPort1]\nBaudRate=300\nCustomBaudRate=1", baud, 300},
        ReadCase{"LowerCaseParityKeyAndValue", "[ComPort1]\nparity=odd", parity,
                 static_cast<long>(Parity::Odd)},
        ReadCase{"UnknownParity", "[ComPort1]\nParity=maybe", parity, static_cast<long>(Parity::None)},
        ReadCase{"StopBitsOneAndAHalf", "[ComPort1]\nStopBits=1.5", stopBits,
                 static_cast<long>(StopBits::OnePointFive)},
        ReadCase{"UnknownStopBits", "[ComPort1]\nStopBits=3", stopBits, static_cast<long>(StopBits::One)},
        ReadCase{"DataBits7", "[ComPort1]\nDataBits=7", dataBits, 7},
        ReadCase{"UnknownDataBits", "[ComPort1]\nDataBits=9", dataBits, 8},
        ReadCase{"WordCutTo16Bits", "[Eeprom]\nporog=70000", porog, 4464},
        ReadCase{"WordMinusOneStays", "[Eeprom]\nporog=-1", porog, -1},
        ReadCase{"Word32768Wraps", "[Eeprom]\nporog=32768", porog, -32768},
        ReadCase{"Word65535IsMinusOne", "[Eeprom]\nporog=$FFFF", porog, -1},
        ReadCase{"WordOutside32BitsIsTheDefault", "[Eeprom]\nporog=5000000000", porog, 0},
        ReadCase{"LastWord", "[eeprom]\nd_koef=-7", dKoef, -7}),
    [](const auto& info) { return std::string(info.param.name); });

// Values are Windows-1251 in the file and UTF-8 in Settings. Spaces around a value are dropped, so
// " 37.5 " reads as "37.5", and its decimal point stays a point since the offset is text. The
// backslashes of the path are ordinary characters, not escapes.
TEST(SettingsReading, TextsComeBackAsUtf8) {
  const Settings s = fromText(
      "[Alarm]\r\nSound=C:\\\xC7\xE2\xF3\xEA\xE8\\alarm.wav\r\n"
      "[Eeprom]\r\nLread=" +
      std::string(kLastRead1251) +
      "\r\n"
      "[ScrollBar]\r\nOfsetNagreCurve= 37.5 \r\n"
      "[Font]\r\nName=DejaVu Sans\r\nSize=11\r\n");
  EXPECT_EQ(s.Alarm.Sound, "C:\\Звуки\\alarm.wav");
  EXPECT_EQ(s.Eeprom.Lread, "Последнее считывание 14.12.24 10:15:30");
  EXPECT_EQ(s.ScrollBar.OfsetNagreCurve, "37.5");
  EXPECT_EQ(s.Font.Name, "DejaVu Sans");
  EXPECT_EQ(s.Font.Size, 11);
}

// --- values the program cannot take as they stand ---

struct ProblemCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores only, or GoogleTest refuses the instantiation.
  const char* name;
  std::string ini;
  // Reads the member as a long, as in ReadCase, for comparison with used below.
  std::function<long(const Settings&)> field;
  long used;                  // the value the program goes on with
  SettingProblem::Kind kind;  // what is told about it
  const char* section;
  const char* key;
  // The value as the message shows it: converted to UTF-8, with control characters replaced by
  // question marks, so not always the bytes of the file.
  const char* read;
  // The replacement as the message shows it. It can differ in form from used: for FlowControl the
  // number compared is the rts setting, while the text is "Custom".
  const char* usedText;
};

// Stateless like SettingsReading; the plain tests of the same name run apart from the cases
// registered under BadValues/.
class SettingsProblems : public ::testing::TestWithParam<ProblemCase> {};

long saveMinutes(const Settings& s) { return s.LogFile.Time; }
long fontSize(const Settings& s) { return s.Font.Size; }
long background(const Settings& s) { return s.Color.Fon; }
// Looks at one of the four flow settings only. The 0 expected for an unknown FlowControl is what a
// fresh port already holds, which shows that the bad text changed nothing.
long flowRts(const Settings& s) { return static_cast<long>(s.ComPort1.port.flow.rts); }

// Each value is told once, with the value read and the value used, and the program goes on with
// the used one: its default, or the nearer end where the range's end means something.
TEST_P(SettingsProblems, ToldWithTheValueReadAndTheValueUsed) {
  using K = SettingProblem::Kind;
  const ProblemCase& c = GetParam();
  // The reader appends to this list when it is given one. The list belongs to the caller and
  // starts empty here, so its size is the number of problems in this text alone.
  std::vector<SettingProblem> problems;
  const Settings s = readSettings(IniReader(IniDocument::parse(c.ini)), &problems);
  EXPECT_EQ(c.field(s), c.used) << c.ini;
  // Must be an ASSERT: the next line takes the first element, which does not exist when nothing
  // was reported. Exactly one also rules out the same value being told twice.
  ASSERT_EQ(problems.size(), 1u) << c.ini;
  const SettingProblem& p = problems[0];
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.section, c.section);
  EXPECT_EQ(p.key, c.key);
  EXPECT_EQ(p.read, c.read);
  EXPECT_EQ(p.used, c.usedText);
  // The limits are compared only for OutOfRange; for the other kinds this test expects nothing of
  // min and max.
  if (c.kind != K::OutOfRange) return;
  EXPECT_LE(p.min, p.max);
  // Base 0 lets stol take decimal and 0x forms, but not the $ form the settings reader accepts: an
  // out-of-range row written with $ would throw here. The check makes sure the limits told really
  // exclude the value read, as 0 to 35791 excludes -5.
  const long read = std::stol(c.read, nullptr, 0);
  EXPECT_TRUE(read < p.min || read > p.max) << c.read;
}

using K = SettingProblem::Kind;
// Out of range does not always mean clamped: XScale=9999 is held at 5000, but Time=100000 and
// Time=-5 both go back to the default 10. A key that is present with nothing after the equals sign
// counts as not a number. A zero custom speed is told under CustomBaudRate, since BaudRate itself
// was valid. The porog value 6OO is spelled with letters O. In the last row bytes 01 and 7F become
// question marks, while C0 is a printable Cyrillic А in Windows-1251 and is shown as such.
INSTANTIATE_TEST_SUITE_P(
    BadValues, SettingsProblems,
    ::testing::Values(
        // A negative interval would silently turn the periodic save off.
        ProblemCase{"NegativeSaveInterval", "[LogFile]\nTime=-5", saveMinutes, 10, K::OutOfRange, "LogFile",
                    "Time", "-5", "10"},
        ProblemCase{"SaveIntervalNoTimerHolds", "[LogFile]\nTime=100000", saveMinutes, 10, K::OutOfRange,
                    "LogFile", "Time", "100000", "10"},
        ProblemCase{"SaveIntervalNotANumber", "[LogFile]\nTime=ten", saveMinutes, 10, K::NotANumber,
                    "LogFile", "Time", "ten", "10"},
        ProblemCase{"SaveIntervalEmpty", "[LogFile]\nTime=", saveMinutes, 10, K::NotANumber, "LogFile",
                    "Time", "", "10"},
        ProblemCase{"NegativePauseBetweenAlarmSounds", "[Alarm]\nTimeSound=-1", timeSound, 3, K::OutOfRange,
                    "Alarm", "TimeSound", "-1", "3"},
        ProblemCase{"XScaleAboveRangeHeldAtTheEnd", "[ScrollBar]\nXScale=9999", xScale, 5000, K::OutOfRange,
                    "ScrollBar", "XScale", "9999", "5000"},
        ProblemCase{"NarrowWindowHeldAtTheMinimum", "[Form]\nWidth=300", width, 557, K::OutOfRange, "Form",
                    "Width", "300", "557"},
        ProblemCase{"EnableYes", "[Alarm]\nT1_enable=yes", t1Enable, 1, K::NotANumber, "Alarm", "T1_enable",
                    "yes", "1"},
        ProblemCase{"BandNotANumber", "[Alarm]\nT1_HI=39,0", t1High, 390, K::NotANumber, "Alarm", "T1_HI",
                    "39,0", "390"},
        ProblemCase{"BaudWord", "[ComPort1]\nBaudRate=baud", baud, 9600, K::NotListed, "ComPort1", "BaudRate",
                    "baud", "9600"},
        ProblemCase{"CustomSpeedZero", "[ComPort1]\nBaudRate=Custom\nCustomBaudRate=0", baud, 9600,
                    K::OutOfRange, "ComPort1", "CustomBaudRate", "0", "9600"},
        ProblemCase{"UnknownFlowControlKeepsCustom", "[ComPort1]\nFlowControl=xon", flowRts, 0, K::NotListed,
                    "ComPort1", "FlowControl", "xon", "Custom"},
        ProblemCase{"ColourNotANumber", "[Color]\nFon=white", background, 16777215, K::NotANumber, "Color",
                    "Fon", "white", "16777215"},
        ProblemCase{"FontSizeZero", "[Font]\nSize=0", fontSize, 8, K::OutOfRange, "Font", "Size", "0", "8"},
        ProblemCase{"WordCutTo16Bits", "[Eeprom]\nporog=70000", porog, 4464, K::CutTo16Bits, "Eeprom",
                    "porog", "70000", "4464"},
        ProblemCase{"WordNotANumber", "[Eeprom]\nporog=6OO", porog, 0, K::NotANumber, "Eeprom", "porog",
                    "6OO", "0"},
        ProblemCase{"ControlCharactersShownAsQuestionMarks", "[LogFile]\nTime=\x01\x7F\xC0", saveMinutes, 10,
                    K::NotANumber, "LogFile", "Time", "??А", "10"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the table above: odd but accepted values must not raise a message. Negative
// window positions and bands, 2 for a boolean, $0A for ten, lower-case names, the exact upper end
// 5000 and a word of -1 are all taken as they stand.
TEST(SettingsProblems, UsableValuesAreNotTold) {
  std::vector<SettingProblem> problems;
  const Settings s =
      readSettings(IniReader(IniDocument::parse(
                       "[Form]\nTop=-40\nLeft=-1920\n[Alarm]\nT1_HI=-5\nT1_enable=2\nTimeSound=$0A\n"
                       "[LogFile]\nTime=0\n[ScrollBar]\nXScale=5000\n[Eeprom]\nporog=-1\n"
                       "[ComPort1]\nparity=odd\nBaudRate=custom\nCustomBaudRate=31250\n"
                       "[Color]\nFon=16777215\n[Font]\nSize=1\n")),
                   &problems);
  // Calling front() on an empty list would be undefined, but the streamed part runs only when the
  // expectation fails, that is, when there is at least one problem to describe. The same form is
  // used after the closing save below.
  EXPECT_TRUE(problems.empty()) << describeSettingProblem(problems.front(), kConfigFileName);
  // Zero is inside the range and is a choice of its own: it switches the periodic save off, so it
  // must not be replaced by the default 10.
  EXPECT_EQ(s.LogFile.Time, 0);
  EXPECT_EQ(s.Alarm.TimeSound, 10);
}

// Fixes the complete wording of two kinds of message: out of range, which adds the limits, and not
// listed, which does not. The indexes rely on the LogFile problem being reported before the
// ComPort1 one.
TEST(SettingsProblems, MessageNamesSectionKeyValueReadAndValueUsed) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  writeBytes(ini, "[LogFile]\r\nTime=-5\r\n[ComPort1]\r\nBaudRate=baud\r\n");
  const LoadedSettings loaded = loadSettingsChecked(ini);
  ASSERT_EQ(loaded.problems.size(), 2u);
  // For a bad value the message opens with the bare file name even though the full path is passed
  // in. For an unusable file it opens with the full path, as the test after this one checks.
  EXPECT_EQ(describeSettingProblem(loaded.problems[0], ini),
            "incubator.ini: [LogFile] Time = «-5»: вне пределов 0…35791, используется 10");
  EXPECT_EQ(describeSettingProblem(loaded.problems[1], ini),
            "incubator.ini: [ComPort1] BaudRate = «baud»: нет среди допустимых значений, используется 9600");
  EXPECT_EQ(loaded.settings.LogFile.Time, 10);
}

// One way the ini's place can be occupied, and what the user is told about it.
struct FileCase {
  const char* name;
  // Puts the thing under test at the path it is given; the row for a missing file leaves it empty.
  std::function<void(const fs::path&)> make;
  const char* told;  // a part of the message; empty: nothing told
};

// A file that cannot be read, or is no INI, gives every default and is told as one problem.
TEST(SettingsProblems, UnusableFileIsToldOnceAndGivesTheDefaults) {
  // A missing file, an empty one and one with only comments are ordinary and stay silent; the rest
  // are told. The binary row passes its length, 27, because the text holds two zero bytes and a
  // plain C string would end at the first, losing the [LogFile] part that must be ignored.
  const FileCase cases[] = {
      {"Absent", [](const fs::path&) {}, ""},
      {"Empty", [](const fs::path& p) { writeBytes(p, ""); }, ""},
      {"CommentsOnly", [](const fs::path& p) { writeBytes(p, "; nothing yet\r\n\r\n"); }, ""},
      {"Directory", [](const fs::path& p) { fs::create_directory(p); }, "не читается (это папка, а не файл)"},
#ifndef _WIN32
      // A pipe in the ini's place would hold the start until someone wrote to it.
      {"Fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "не читается (это не обычный файл"},
#endif
      {"Binary",
       [](const fs::path& p) { writeBytes(p, std::string("\x89PNG\r\n\x1A\n\0\0[LogFile]\nTime=0\n", 27)); },
       "не файл INI (двоичные данные); используются значения по умолчанию; при записи настроек он будет "
       "сохранён как incubator.ini.bak"},
      {"TextWithoutSections", [](const fs::path& p) { writeBytes(p, "Time=0\r\nT1_HI=300\r\n"); },
       "не файл INI (ни одного раздела)"},
  };
  for (const FileCase& c : cases) {
    // A new directory for each row, since all rows use the same file name and one of them makes a
    // folder there.
    TempDir dir;
    const fs::path ini = dir / kConfigFileName;
    c.make(ini);
    const LoadedSettings loaded = loadSettingsChecked(ini);
    // The binary and the sectionless rows contain Time=0, so 10 shows that no value was picked out
    // of a file judged unusable.
    EXPECT_EQ(loaded.settings.LogFile.Time, 10) << c.name;
    // loadSettings must come to the same settings as the checked variant, differing only in
    // keeping the problems to itself.
    EXPECT_EQ(loadSettings(ini).LogFile.Time, 10) << c.name;
    if (std::string(c.told).empty()) {
      EXPECT_TRUE(loaded.problems.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(loaded.problems.size(), 1u) << c.name;
    const std::string text = describeSettingProblem(loaded.problems[0], ini);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with the full path.
    EXPECT_EQ(text.rfind(ini.string() + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.told), std::string::npos) << text;
  }
}

// What closing writes after a start from a file with bad values: the values used, which read
// back without a word.
TEST(SettingsProblems, ClosingWritesTheUsedValuesBack) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  writeBytes(ini,
             "; mine\r\n[ScrollBar]\r\nXScale=9999\r\n[Alarm]\r\nT1_HI=39,0\r\n[Eeprom]\r\nporog=70000\r\n");
  // The three bad values are repaired in three different ways: XScale is held at 5000, T1_HI goes
  // to its default 390 and porog is cut to 4464. The save that follows receives only these
  // repaired settings, so the original texts cannot return to the file.
  const LoadedSettings loaded = loadSettingsChecked(ini);
  EXPECT_EQ(loaded.problems.size(), 3u);
  // The last argument says that the window is in its normal state, so that its width and height
  // are written too.
  ASSERT_EQ(saveAtClose(ini, loaded.settings, true).error(), "");
  const LoadedSettings again = loadSettingsChecked(ini);
  EXPECT_TRUE(again.problems.empty()) << describeSettingProblem(again.problems.front(), ini);
  EXPECT_EQ(again.settings.ScrollBar.XScale, 5000);
  EXPECT_EQ(again.settings.Alarm.T1_HI, 390);
  EXPECT_EQ(again.settings.Eeprom.words[3], 4464);
  EXPECT_EQ(readBytes(ini).rfind("; mine\r\n[ScrollBar]\r\n", 0), 0u);  // the user's lines stay
}

// A binary file is kept beside the new one byte for byte; the settings written read back. A
// directory is never written into.
TEST(SettingsProblems, WritingNeverLeavesABrokenFile) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  // The explicit length of 20 keeps the leading zero byte and what follows it. The readable
  // [Color] part inside is there to show that it does not turn the bytes into a settings file.
  const std::string junk("\0\x01\xFF\xFE[Color]\r\nT1=1\r\n\x80", 20);
  writeBytes(ini, junk);
  // The load gives plain defaults because the bytes are binary, and the save then replaces the
  // file. Only at this point is the backup made; loading does not touch the disk.
  ASSERT_EQ(saveAtClose(ini, loadSettings(ini), true).error(), "");
  EXPECT_EQ(readBytes(binaryIniBackupPath(ini)), junk);
  const LoadedSettings after = loadSettingsChecked(ini);
  EXPECT_TRUE(after.problems.empty());
  EXPECT_EQ(after.settings.Color.T1, 0);
  // A second save meets a valid INI in place, so it has nothing to set aside. Were the backup
  // renewed at every save, the user's original bytes would be lost here.
  ASSERT_EQ(saveColor(ini, ColorKey::T1, 255).error(), "");
  EXPECT_EQ(loadSettings(ini).Color.T1, 255);
  EXPECT_EQ(readBytes(binaryIniBackupPath(ini)), junk);  // written once, then left alone

  TempDir other;
  const fs::path folder = other / kConfigFileName;
  fs::create_directory(folder);
  // The load from a folder still returns defaults, so the failure comes from the save, which names
  // the full path.
  EXPECT_EQ(saveAtClose(folder, loadSettings(folder), true).error(), "Unable to write to " + folder.string());
  // Nothing may be left behind in the folder either, not even a partly written file.
  EXPECT_TRUE(fs::is_empty(folder));
}

// --- the serial component's flow control summary ---

struct FlowCase {
  // The braces in the tables give the rts control first, then the cts flag, then the two xon/xoff
  // flags.
  FlowSettings flow;
  FlowControl written;
};

// FlowControl in the file is a summary worked out from four settings, not a setting of its own.
// Only three exact combinations have a name; one differing member makes it Custom. For example
// Handshake with cts is Hardware, and the same with one xon/xoff flag added is Custom.
TEST(FlowControlSummary, WrittenFromTheFourSettings) {
  using R = RtsControl;
  const FlowCase cases[] = {
      {{R::Disabled, false, false, false}, FlowControl::None},
      {{R::Handshake, true, false, false}, FlowControl::Hardware},
      {{R::Disabled, false, true, true}, FlowControl::Software},
      {{R::Handshake, true, true, false}, FlowControl::Custom},
      {{R::Handshake, false, false, false}, FlowControl::Custom},
      {{R::Enabled, false, false, false}, FlowControl::Custom},
      {{R::Toggle, false, false, false}, FlowControl::Custom},
      {{R::Disabled, true, false, false}, FlowControl::Custom},
      {{R::Disabled, false, true, false}, FlowControl::Custom},
      {{R::Disabled, false, false, true}, FlowControl::Custom},
      {{R::Enabled, false, true, true}, FlowControl::Custom},
  };
  for (const auto& c : cases)
    EXPECT_EQ(summarizeFlow(c.flow), c.written)
        << static_cast<int>(c.flow.rts) << c.flow.ctsOutputFlow << c.flow.xonXoffIn << c.flow.xonXoffOut;
}

// The reverse direction: a named summary overwrites all four settings, while Custom, an unknown
// word or a missing key leaves them alone. A Custom summary does not record the four settings, so
// reading it cannot restore them.
TEST(FlowControlSummary, ReadSetsExactlyItsCombinationOrKeepsCustom) {
  // Chosen to match none of the three named combinations, so settings that were kept cannot be
  // mistaken for settings that were set.
  const FlowSettings custom{RtsControl::Toggle, false, true, false};
  struct Case {
    const char* text;
    FlowSettings expected;
  } cases[] = {
      {"Hardware", {RtsControl::Handshake, true, false, false}},
      {"software", {RtsControl::Disabled, false, true, true}},
      {"NONE", {}},
      {"Custom", custom},
      {"xon/xoff", custom},  // any other text counts as Custom
  };
  for (const auto& c : cases) {
    ComPortSettings port;
    // The port starts from the custom combination because readComPortSettings changes the given
    // port in place; the starting value is what decides whether a kept setting can be seen.
    port.flow = custom;
    const std::string ini = std::string("[ComPort1]\nFlowControl=") + c.text;
    readComPortSettings(IniReader(IniDocument::parse(ini)), port);
    EXPECT_EQ(port.flow, c.expected) << c.text;
  }
  ComPortSettings untouched;
  untouched.flow = custom;
  readComPortSettings(IniReader(IniDocument::parse("")), untouched);
  EXPECT_EQ(untouched.flow, custom);  // no key: the port keeps its settings
}

// --- writing ---

Settings changedSettings() {
  // Starts from the defaults and changes some members in each closing section, so the expected
  // file mixes changed and untouched values. Keys the close does not write are left at their
  // defaults.
  Settings s;
  s.Form.Top = 12;
  s.Form.Left = -4;
  s.Form.Width = 800;
  s.Form.Height = 600;
  s.Form.ChBoxGrafNagrev = true;
  s.ScrollBar.GainY = 70;
  s.ScrollBar.XScale = 5000;
  s.ScrollBar.OfsetNagreCurve = "37,5";
  s.Alarm.T1_HI = 380;
  s.Alarm.T3_LOW = 40;
  s.Eeprom.words[3] = 600;
  s.Eeprom.words[0] = -8;
  s.Eeprom.Lread = "Последнее считывание 14.12.24 10:15:30";
  s.ComPort1.port.port = "/dev/ttyS1";
  // The custom speed counts only together with this choice; with a listed speed the 31250 would be
  // ignored on reading.
  s.ComPort1.port.baudRate = BaudRate::Custom;
  s.ComPort1.port.customBaudRate = 31250;
  s.ComPort1.port.parity = Parity::Even;
  s.ComPort1.port.stopBits = StopBits::Two;
  // This combination is the one summarised as Hardware, so it survives the trip through the file.
  // A combination summarised as Custom would read back as the port's defaults instead.
  s.ComPort1.port.flow = {RtsControl::Handshake, true, false, false};
  return s;
}

// The exact bytes of a close into an empty directory: section order, key order, CRLF line ends and
// Windows-1251 text. Keys saved at other moments, such as TimeSound, OpenStart, colours and fonts,
// must not show up. Booleans are 0 or 1, and the four flow settings appear only as their summary.
const char* const kClosingFile =
    "[ComPort1]\r\n"
    "Port=/dev/ttyS1\r\n"
    "BaudRate=Custom\r\n"
    "CustomBaudRate=31250\r\n"
    "StopBits=2\r\n"
    "DataBits=8\r\n"
    "Parity=Even\r\n"
    "FlowControl=Hardware\r\n"
    "[Form]\r\n"
    "Top=12\r\n"
    "Left=-4\r\n"
    "Width=800\r\n"
    "Height=600\r\n"
    "ChBoxGrafNagrev=1\r\n"
    "InitMax=0\r\n"
    "[ScrollBar]\r\n"
    "GainY=70\r\n"
    "PosY=80\r\n"
    "XScale=5000\r\n"
    "OfsetNagreCurve=37,5\r\n"
    "HeightNagreCurve=0,5\r\n"
    "[Alarm]\r\n"
    "T1_HI=380\r\n"
    "T1_LOW=350\r\n"
    "T2_HI=390\r\n"
    "T2_LOW=350\r\n"
    "T3_HI=90\r\n"
    "T3_LOW=40\r\n"
    "Sound=Windows XP - \xEE\xF8\xE8\xE1\xEA\xE0.wav\r\n"
    "[Eeprom]\r\n"
    "correction_ds0=-8\r\n"
    "correction_ds1=0\r\n"
    "correction_ds2=0\r\n"
    "porog=600\r\n"
    "DeltaT=0\r\n"
    "DeltaTGist=0\r\n"
    "AlarmT=0\r\n"
    "vlagnost=0\r\n"
    "time_lotok_pause=0\r\n"
    "time_lotok_on=0\r\n"
    "TimeOnVlagnost=0\r\n"
    "TimePauseVlagnost=0\r\n"
    "TimeOnProvetrivanie=0\r\n"
    "TimePauseProvetrivanie=0\r\n"
    "TimeOnOhlagdenie=0\r\n"
    "TimePauseOhlagdenie=0\r\n"
    "TemperatureOhlagdenie=0\r\n"
    "VlagnostDownFan=0\r\n"
    "VlagnostHabor=0\r\n"
    "TPorogNagrevVoda=0\r\n"
    "Dht22=0\r\n"
    "P_Koef=0\r\n"
    "I_Koef=0\r\n"
    "D_Koef=0\r\n"
    "Lread=\xCF\xEE\xF1\xEB\xE5\xE4\xED\xE5\xE5 "
    "\xF1\xF7\xE8\xF2\xFB\xE2\xE0\xED\xE8\xE5 14.12.24 10:15:30\r\n";

// Checks the bytes first and the reading second, since a writer and a reader with the same mistake
// would still agree with each other.
TEST(SettingsWriting, ClosingSequenceBytesOnDiskAndBackAgain) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  const Settings s = changedSettings();
  ASSERT_EQ(saveAtClose(ini, s, true).error(), "");
  EXPECT_EQ(readBytes(ini), kClosingFile);

  const Settings back = loadSettings(ini);
  // Compares the whole port, including the four flow settings rebuilt from the single word
  // Hardware.
  EXPECT_EQ(back.ComPort1.port, s.ComPort1.port);
  EXPECT_EQ(back.Eeprom.words, s.Eeprom.words);
  EXPECT_EQ(back.Eeprom.Lread, s.Eeprom.Lread);
  EXPECT_EQ(back.ScrollBar.OfsetNagreCurve, "37,5");
  EXPECT_EQ(back.Alarm.Sound, "Windows XP - ошибка.wav");
}

// Two closes in a row: the first in a normal window, the second maximised. With the flag false the
// save leaves out Width and Height, so 800 by 600 stays in the file although the settings hold
// 1920 by 1080, and InitMax is still updated. Without that the window would have no smaller size
// to return to.
TEST(SettingsWriting, MaximisedWindowKeepsItsLastNormalSize) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  Settings s = changedSettings();
  ASSERT_EQ(saveAtClose(ini, s, true).error(), "");
  s.Form.Width = 1920;
  s.Form.Height = 1080;
  s.Form.InitMax = true;
  ASSERT_EQ(saveAtClose(ini, s, false).error(), "");
  const Settings back = loadSettings(ini);
  EXPECT_EQ(back.Form.Width, 800);
  EXPECT_EQ(back.Form.Height, 600);
  EXPECT_TRUE(back.Form.InitMax);
}

TEST(SettingsWriting, WordReadOutsideSixteenBitsIsWrittenBackCut) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  writeBytes(ini, "[Eeprom]\r\nporog=70000\r\nDeltaT=-1\r\n");
  const Settings s = loadSettings(ini);
  // Uses the parts directly instead of saveAtClose: the closing keys are gathered in the sequence
  // and reach the disk with commit.
  IniWriteSequence w(ini);
  writeClosingSettings(w, s, true);
  ASSERT_EQ(w.commit().error(), "");
  const std::string bytes = readBytes(ini);
  // Keys already in the file are replaced where they stand, so porog and DeltaT keep their order
  // at the top even though the close lists other keys before them. The cut value is what gets
  // written: 70000 - 65536 = 4464.
  EXPECT_EQ(bytes.rfind("[Eeprom]\r\nporog=4464\r\nDeltaT=-1\r\n", 0), 0u) << bytes;
}

// One set of options is saved into two different files, to show where keys land. An existing key
// is replaced in place, a missing key goes to the end of its section, and a missing section goes
// to the end of the file.
TEST(SettingsWriting, DialogWritesItsKeysIntoAnExistingFile) {
  Settings s;
  s.ComPort1.OpenStart = true;
  s.ComPort1.SignalOffData = true;
  s.Form.StartInTrey = true;
  s.Alarm.TimeSound = 99;
  s.LogFile.Time = 0;
  s.Alarm.T2_enable = false;
  s.Temperature.Okruglenie = false;
  s.Programm.SHT10 = true;
  struct Case {
    const char* name;
    // The complete file before and after the save, compared byte for byte.
    std::string before, after;
  };
  // In the first row Top=5 and T1_HI=380 must survive although the settings hold the defaults 100
  // and 390: the dialog save does not write those keys. [Alarm] keeps its early place there, while
  // in the second row it is created and so comes after [ComPort1].
  const Case cases[] = {
      {"KeysJoinTheirSectionsAndOtherSectionsStay",
       "[Form]\r\nTop=5\r\n[Alarm]\r\nT1_HI=380\r\nTimeSound=3\r\n[Other]\r\nx=1\r\n",
       "[Form]\r\nTop=5\r\nStartInTrey=1\r\nMinToTrey=0\r\n"
       "[Alarm]\r\nT1_HI=380\r\nTimeSound=99\r\nT1_enable=1\r\nT2_enable=0\r\nHM_enable=1\r\n"
       "[Other]\r\nx=1\r\n"
       "[ComPort1]\r\nOpenStart=1\r\nSignalOffData=1\r\nSignalOffDataSound=0\r\n"
       "[LogFile]\r\nTime=0\r\n"
       "[Temperature]\r\nOkruglenie=0\r\nShowWindow=0\r\n"
       "[Programm]\r\nSHT10=1\r\n"},
      // Every section but [Form] is new: they follow in the dialog's order, [Alarm] after
      // [ComPort1].
      {"MissingSectionsFollowInTheDialogsOrder", "[Form]\r\nTop=0\r\n",
       "[Form]\r\nTop=0\r\nStartInTrey=1\r\nMinToTrey=0\r\n"
       "[ComPort1]\r\nOpenStart=1\r\nSignalOffData=1\r\nSignalOffDataSound=0\r\n"
       "[Alarm]\r\nTimeSound=99\r\nT1_enable=1\r\nT2_enable=0\r\nHM_enable=1\r\n"
       "[LogFile]\r\nTime=0\r\n"
       "[Temperature]\r\nOkruglenie=0\r\nShowWindow=0\r\n"
       "[Programm]\r\nSHT10=1\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path ini = dir / kConfigFileName;
    writeBytes(ini, c.before);
    ASSERT_EQ(saveDialogSettings(ini, s).error(), "") << c.name;
    EXPECT_EQ(readBytes(ini), c.after) << c.name;
  }
}

// Each choice is saved at once with its own call, and a new key joins the end of its section, so
// the file follows the order of the calls. Colours are written in decimal: 0x00FF00 becomes 65280.
TEST(SettingsWriting, ColoursAndFontsAsChosen) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  ASSERT_EQ(saveColor(ini, ColorKey::Gird, 0x00FF00).error(), "");
  ASSERT_EQ(saveColor(ini, ColorKey::Nagrev, 255).error(), "");
  // Mind the names: the log font is stored under Name and Size, while the analysis font on the
  // next line goes under NameLog and SizeLog.
  ASSERT_EQ(saveLogFont(ini, "Кириллица Sans", 12).error(), "");
  ASSERT_EQ(saveAnalysisFont(ini, "Mono", 9).error(), "");
  EXPECT_EQ(readBytes(ini),
            "[Color]\r\nGird=65280\r\nNagrev=255\r\n"
            "[Font]\r\nName=\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0 Sans\r\nSize=12\r\n"
            "NameLog=Mono\r\nSizeLog=9\r\n");
  const Settings s = loadSettings(ini);
  EXPECT_EQ(colorOf(s.Color, ColorKey::Gird), 0x00FF00);
  EXPECT_EQ(s.Font.Name, "Кириллица Sans");
  EXPECT_EQ(s.Font.SizeLog, 9);
}

TEST(SettingsWriting, KilledRunKeepsNewColoursAndOldGeometry) {
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  // Stands for the run that ended normally and left its window geometry in the file.
  Settings s = changedSettings();
  ASSERT_EQ(saveAtClose(ini, s, true).error(), "");
  // Next run: the operator picks a colour and moves the window, then the program is killed.
  ASSERT_EQ(saveColor(ini, ColorKey::T1, 0x0000FF).error(), "");
  // The colour is there because it was saved when chosen; Top and Width are still those of the
  // last proper close, since geometry is written only then.
  const Settings back = loadSettings(ini);
  EXPECT_EQ(back.Color.T1, 0x0000FF);
  EXPECT_EQ(back.Form.Top, 12);
  EXPECT_EQ(back.Form.Width, 800);
}

// Runs the save functions against the same unwritable path; they must report one and the same
// message.
TEST(SettingsWriting, UnwritableFileReportsAndWritesNothing) {
  TempDir dir;
  // An ordinary file stands where the ini's parent directory would have to be. That makes writing
  // impossible for any user, whereas taking away permissions would not stop an administrator
  // account.
  writeBytes(dir / "file", "x");
  const fs::path ini = dir / "file" / kConfigFileName;
  const std::string message = "Unable to write to " + ini.string();
  EXPECT_EQ(saveDialogSettings(ini, Settings{}).error(), message);
  EXPECT_EQ(saveAtClose(ini, Settings{}, true).error(), message);
  EXPECT_EQ(saveColor(ini, ColorKey::Fon, 0).error(), message);
  EXPECT_EQ(saveLogFont(ini, "x", 1).error(), message);
  EXPECT_EQ(saveAnalysisFont(ini, "x", 1).error(), message);
  EXPECT_EQ(saveComPortSettings(ini, ComPortSettings{}).error(), message);
  EXPECT_EQ(readBytes(dir / "file"), "x");
}

// --- the key table ---

// Every key of the table, changed from its default and written at its own moment, comes back
// into its own member from a file that holds nothing else.
class SettingKeyRoundTrip : public ::testing::TestWithParam<SettingKey> {};

// A value other than the default, inside the key's range.
void changeValue(const SettingKey& k, Settings& s) {
  // field holds one of several accessor types; called with a Settings it gives a reference to the
  // key's own member, so the change lands in s whatever the member's type.
  std::visit(
      [&](auto field) {
        auto& value = field(s);
        using Value = std::remove_reference_t<decltype(value)>;
        // An integer goes up by one, or down by one when it already stands at the maximum, because
        // a value past the end would be replaced on reading. GainY 80 becomes 81. A boolean flips.
        // A text gets a Cyrillic ending, so its round trip passes through the Windows-1251
        // conversion as well.
        if constexpr (std::is_same_v<Value, int>) value = value < k.max ? value + 1 : value - 1;
        else if constexpr (std::is_same_v<Value, bool>) value = !value;
        else value += " и ещё";
      },
      k.field);
}

// Compares only the member this key stands for; differences in other keys do not count.
bool sameValue(const SettingKey& k, const Settings& a, const Settings& b) {
  return std::visit([&](auto field) { return field(a) == field(b); }, k.field);
}

// Picks the save function the program uses at the key's moment, so a row whose moment is wrong
// fails because its key never reaches the file.
Status saveAtItsMoment(const fs::path& ini, const SettingKey& k, const Settings& s) {
  switch (k.written) {
    case WrittenAt::Closing:
    // Both closing moments pass true for the normal window; with false the Width and Height keys
    // would not be written and could not come back.
    case WrittenAt::ClosingNormalWindow: return saveAtClose(ini, s, true);
    case WrittenAt::Dialog: return saveDialogSettings(ini, s);
    // The save takes a ColorKey while the table row has only the key's text, so the targets are
    // searched for the one with the same name. A colour row with no target ends in the failure
    // below instead of passing unnoticed.
    case WrittenAt::ColorChosen:
      for (ColorKey c : kAllColorTargets)
        if (colorKey(c) == k.key) return saveColor(ini, c, colorOf(s.Color, c));
      return Failure{"no colour " + std::string(k.key)};
    // Name and size are saved together, so either key of the pair is covered by the same call.
    case WrittenAt::LogFontChosen: return saveLogFont(ini, s.Font.Name, s.Font.Size);
    case WrittenAt::AnalysisFontChosen: return saveAnalysisFont(ini, s.Font.NameLog, s.Font.SizeLog);
  }
  // Reached only if written holds none of the listed moments; it keeps such a row from looking
  // like a successful save.
  return Failure{"no moment"};
}

TEST_P(SettingKeyRoundTrip, WrittenAtItsMomentAndReadBack) {
  const SettingKey& k = GetParam();
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  Settings changed;
  changeValue(k, changed);
  // Guards the test itself: if the change had no effect, reading back a default would look like a
  // successful round trip.
  ASSERT_FALSE(sameValue(k, changed, Settings{}));
  ASSERT_EQ(saveAtItsMoment(ini, k, changed).error(), "");
  // The section must stand in the file exactly as the table spells it, which reading alone would
  // not show because it ignores case.
  EXPECT_NE(readBytes(ini).find("[" + std::string(k.section) + "]"), std::string::npos);
  EXPECT_TRUE(sameValue(k, loadSettings(ini), changed)) << readBytes(ini);
}

// The table itself supplies the cases, so a new row is tested without any change here. Section and
// key joined by an underscore make the test name, for example Form_Top, and must therefore be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(EveryKey, SettingKeyRoundTrip, ::testing::ValuesIn(settingKeys()),
                         [](const auto& info) {
                           return std::string(info.param.section) + "_" + std::string(info.param.key);
                         });

// Tells keys apart by section and key together, since the same key name may stand in two sections:
// T1 is a colour, and Name belongs to [Font].
TEST(SettingKeyTable, EachKeyOnce) {
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const SettingKey& k : settingKeys())
    EXPECT_TRUE(seen.emplace(k.section, k.key).second) << k.section << "/" << k.key;
}

// Whether a holder or a control (Place, a member pointer or none) keeps a value of type Value.
template <typename Place>
struct HeldValue {
  using type = void;
};
// A pointer to a data member keeps the member's declared type. Anything that matches neither
// specialisation has the type void, which equals no key's value.
template <typename Value, typename Holder>
struct HeldValue<Value Holder::*> {
  using type = Value;
};
// A const getter with no arguments counts by what it returns, without reference and const, so
// returning a string by const reference still counts as a string.
template <typename Value, typename Holder>
struct HeldValue<Value (Holder::*)() const> {
  using type = std::remove_cvref_t<Value>;
};
// True when there is no place at all, since a key need not have one, or when the place keeps
// exactly Value. A type that would merely convert, such as long for int, is refused.
template <typename Value, typename Place>
constexpr bool keeps() {
  return std::is_same_v<Place, std::monostate> || std::is_same_v<typename HeldValue<Place>::type, Value>;
}

// A place of another type than its key's value would be passed over by every copy without a
// word, and a control on a key the dialog does not write would show a value "Да" never stores.
TEST(SettingKeyTable, HoldersAndControlsKeepTheKeysTypeAndControlsShowDialogKeys) {
  for (const SettingKey& k : settingKeys()) {
    // Visiting four variants at once compiles the lambda for every combination of their
    // alternatives, mismatched ones included. The type checks therefore have to be run-time
    // expectations; a static_assert would fail the build for combinations no row contains.
    std::visit(
        [&](auto field, auto inStation, auto inWindow, auto control) {
          using Value = std::remove_cvref_t<decltype(field(Settings{}))>;
          // The extra parentheses are needed: the comma between the template arguments would
          // otherwise split the expression into two macro arguments.
          EXPECT_TRUE((keeps<Value, decltype(inStation)>())) << k.section << "/" << k.key;
          EXPECT_TRUE((keeps<Value, decltype(inWindow)>())) << k.section << "/" << k.key;
          EXPECT_TRUE((keeps<Value, decltype(control)>())) << k.section << "/" << k.key;
        },
        k.field, k.inStation, k.inWindow, k.control.state);
    // A row without a control is free to be written at any moment.
    if (!std::holds_alternative<std::monostate>(k.control.state)) {
      EXPECT_EQ(k.written, WrittenAt::Dialog) << k.section << "/" << k.key;
    }
  }
}

// Every key's default, as the file holds it: what a first start reads and writes back.
const std::map<std::string, std::string, std::less<>> kDefaultTexts = {
    {"Form/Top", "100"},
    {"Form/Left", "100"},
    {"Form/Width", "584"},
    {"Form/Height", "703"},
    {"Form/ChBoxGrafNagrev", "0"},
    {"Form/InitMax", "0"},
    {"Form/StartInTrey", "0"},
    {"Form/MinToTrey", "0"},
    {"ScrollBar/GainY", "80"},
    {"ScrollBar/PosY", "80"},
    {"ScrollBar/XScale", "100"},
    {"ScrollBar/OfsetNagreCurve", "38,0"},
    {"ScrollBar/HeightNagreCurve", "0,5"},
    {"Alarm/T1_HI", "390"},
    {"Alarm/T1_LOW", "350"},
    {"Alarm/T2_HI", "390"},
    {"Alarm/T2_LOW", "350"},
    {"Alarm/T3_HI", "90"},
    {"Alarm/T3_LOW", "30"},
    {"Alarm/Sound", "Windows XP - ошибка.wav"},
    {"Alarm/TimeSound", "3"},
    {"Alarm/T1_enable", "1"},
    {"Alarm/T2_enable", "1"},
    {"Alarm/HM_enable", "1"},
    {"ComPort1/OpenStart", "0"},
    {"ComPort1/SignalOffData", "0"},
    {"ComPort1/SignalOffDataSound", "0"},
    {"Temperature/Okruglenie", "1"},
    {"Temperature/ShowWindow", "0"},
    {"LogFile/Time", "10"},
    {"Programm/SHT10", "0"},
    {"Color/T1", "0"},
    {"Color/T2", "16711680"},
    {"Color/T3", "8421440"},
    {"Color/HM", "0"},
    {"Color/Nagrev", "8421440"},
    {"Color/Fon", "16777215"},
    {"Color/Gird", "12632256"},
    {"Font/Name", "MS Sans Serif"},
    {"Font/Size", "8"},
    {"Font/NameLog", "MS Sans Serif"},
    {"Font/SizeLog", "8"},
};

// Section and key joined by a slash, the form used as the key of kDefaultTexts.
std::string nameOf(const SettingKey& k) { return std::string(k.section) + "/" + std::string(k.key); }

// Compares the member with the default stored in the key's own row, not with a second copy of the
// value.
bool holdsItsDefault(const SettingKey& k, const Settings& s) {
  return std::visit([&](auto field) { return field(s) == field.byDefault(); }, k.field);
}

// A key's default lives in its row alone: a file without the key reads as it, and the program
// writes it back as the text a first start has always written.
class SettingKeyDefault : public ::testing::TestWithParam<SettingKey> {};

TEST_P(SettingKeyDefault, ReadFromAnEmptyFileAndWrittenBackAsItsText) {
  const SettingKey& k = GetParam();
  const auto text = kDefaultTexts.find(nameOf(k));
  // Has to stop the test when the text is missing, because text is dereferenced below.
  ASSERT_NE(text, kDefaultTexts.end()) << "no default text for " << nameOf(k);
  TempDir dir;
  const fs::path ini = dir / kConfigFileName;
  // An empty file rather than none, so that the reading goes through the parser and finds no keys.
  writeBytes(ini, "");
  const Settings read = loadSettings(ini);
  EXPECT_TRUE(holdsItsDefault(k, read));
  // A Settings made without any file must start from the same defaults, or code that never loads
  // would disagree with code that does.
  EXPECT_TRUE(holdsItsDefault(k, Settings{}));

  ASSERT_EQ(saveAtItsMoment(ini, k, read).error(), "");
  const std::string bytes = readBytes(ini);
  // Compares raw values: the file's bytes before any decoding against the expected text converted
  // to Windows-1251. A changed number format or encoding fails here even if it would still read
  // back as the same value.
  EXPECT_EQ(IniReader(IniDocument::parse(bytes)).rawValue(k.section, k.key), utf8ToCp1251(text->second))
      << bytes;
  EXPECT_TRUE(holdsItsDefault(k, loadSettings(ini))) << bytes;
}

INSTANTIATE_TEST_SUITE_P(EveryKey, SettingKeyDefault, ::testing::ValuesIn(settingKeys()),
                         [](const auto& info) {
                           return std::string(info.param.section) + "_" + std::string(info.param.key);
                         });

// Together with the lookup in the test above this works in both directions: each key finds its
// text, and equal counts leave no text for a key that has gone. The [Eeprom] words and the port's
// line settings are not in this table; the byte tests of the close cover them.
TEST(SettingKeyDefault, EveryKeyHasItsDefaultText) { EXPECT_EQ(kDefaultTexts.size(), settingKeys().size()); }

// --- into the station ---

// The dialog's "Да" applies the options it writes and no other: the alarm sound's name lives in
// the options too but is written at close, and an autostart failure must leave it alone.
TEST(StationSettings, DialogAppliesOnlyTheOptionsItWrites) {
  Options o;
  // Differs from the default sound in s, so an accidental copy of the name would be seen at the
  // end of the test.
  o.AlarmSoundName = "в памяти.wav";
  Settings s;
  s.Alarm.T2_enable = false;
  s.ComPort1.SignalOffDataSound = true;
  s.LogFile.Time = 0;
  // Goes from settings to options only. The names differ on the two sides: SignalOffDataSound
  // becomes NoDataSoundEnabled and the [LogFile] Time becomes SaveIntervalMinutes.
  applyDialogOptions(s, o);
  EXPECT_FALSE(o.T2AlarmEnabled);
  EXPECT_TRUE(o.NoDataSoundEnabled);
  EXPECT_EQ(o.SaveIntervalMinutes, 0);
  EXPECT_EQ(o.AlarmSoundName, "в памяти.wav");
}

TEST(StationSettings, AppliedAtStartAndCollectedAtClose) {
  // T2_enable is left out on purpose, so its default of true must reach the station. D_Koef=70000
  // checks that the station receives the word already cut to 4464.
  const Settings s = fromText(
      "[Temperature]\nOkruglenie=0\nShowWindow=1\n"
      "[Alarm]\nT1_HI=370\nT1_LOW=300\nT2_HI=400\nT2_LOW=200\nT3_HI=80\nT3_LOW=20\n"
      "T1_enable=0\nHM_enable=0\nSound=ding.wav\n"
      "[ComPort1]\nSignalOffData=1\nSignalOffDataSound=1\n"
      "[LogFile]\nTime=0\n"
      "[Eeprom]\nporog=600\nD_Koef=70000\nLread=read\n");
  test::StationRig rig;
  // Hands over options, alarm bands and controller words in one call. It comes before the frame is
  // fed, because decoding uses the rounding option and the bands in force at that moment.
  applySettings(s, rig.station);
  const Options& o = rig.station.options();
  EXPECT_FALSE(o.RoundTemperatures);
  EXPECT_TRUE(o.FloatingWindowEnabled);
  EXPECT_FALSE(o.T1AlarmEnabled);
  EXPECT_TRUE(o.T2AlarmEnabled);
  EXPECT_FALSE(o.HmAlarmEnabled);
  EXPECT_TRUE(o.NoDataAlarmEnabled);
  EXPECT_TRUE(o.NoDataSoundEnabled);
  EXPECT_EQ(o.AlarmSoundName, "ding.wav");
  EXPECT_EQ(o.SaveIntervalMinutes, 0);
  const AlarmBands& b = rig.station.bands();
  EXPECT_EQ(b.T1High, 370);
  EXPECT_EQ(b.T1Low, 300);
  EXPECT_EQ(b.T2High, 400);
  EXPECT_EQ(b.T2Low, 200);
  // The file's T3 limits are the station's Hm band; the same crossing is made in the other
  // direction at close.
  EXPECT_EQ(b.HmHigh, 80);
  EXPECT_EQ(b.HmLow, 20);
  EXPECT_EQ(rig.station.params().words[3], 600);
  EXPECT_EQ(rig.station.params().words[23], 4464);
  EXPECT_EQ(rig.station.params().Lread, "read");

  // The settings reach the decoding: exact temperatures, the lowered T1 band latches 37.5.
  rig.feed(test::exampleFrame());
  // The first 20 characters end after T2=37,37. With rounding switched off T1 keeps its four
  // decimals.
  EXPECT_EQ(rig.log.line(0).substr(0, 20), "T1=37,5000  T2=37,37");
  // The bands are in tenths of a degree: 37.5 is above T1_HI=370, that is 37.0, while T2 at 37.37
  // lies between 20.0 and 40.0. The latch is set even though the T1 alarm is disabled in the
  // options, so the enable flag does not hold back latching.
  EXPECT_EQ(rig.station.latches().T1AlarmLatch, 1);
  EXPECT_EQ(rig.station.latches().T2AlarmLatch, 0);
  EXPECT_TRUE(rig.station.pendingLogText().empty());  // no periodic save, nothing gathered

  test::changeBands(rig.station, [](AlarmBands& b) { b.HmLow = 25; });
  test::changeOptions(rig.station, [&](Options& o) { o.AlarmSoundName = "other.wav"; });
  // Works on a copy and gives it back whole, so Lread and the other words pass through unchanged.
  ControllerParams params = rig.station.params();
  params.words[0] = -8;
  rig.station.restoreParams(params);
  // Begins as a copy of the loaded settings and has the station's present values laid over it.
  // T3_LOW therefore becomes 25 and the sound other.wav, while T1_HI, unchanged in the station, is
  // still 370.
  Settings closing = s;
  collectClosingSettings(rig.station, closing);
  EXPECT_EQ(closing.Alarm.T3_LOW, 25);
  EXPECT_EQ(closing.Alarm.T1_HI, 370);
  EXPECT_EQ(closing.Alarm.Sound, "other.wav");
  EXPECT_EQ(closing.Eeprom.words[0], -8);
  EXPECT_EQ(closing.Eeprom.Lread, "read");
}

}  // namespace
}  // namespace inc
