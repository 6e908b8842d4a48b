// The INI reader and writer: Windows matching rules, bad input, bytes on disk, atomic
// replacement and failing writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/config/ini_file.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Checks the INI code from single numbers up to files on disk. Text is parsed into an IniDocument
// of lines, and an IniReader answers from it or returns the caller's default. For writing, an
// IniWriteSequence collects keys, and commit() merges them into what the file holds and replaces
// it. Nothing reaches the disk before commit(), whose error text is empty on success. Tests that
// write use their own temporary directory, and several count its entries to show that no helper
// file stays behind.
struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> value;
};

// Apart from blanks around it, the whole text must be one number that fits 32 signed bits. A
// single sign may stand before the hex prefix but not after it: "-$0A" is -10, "0x-5" is nothing.
// Hex does not wrap to negative values, so $7FFFFFFF is the largest and $80000000 is refused. The
// literal "\x01" "5" is split because a hex escape would otherwise take the 5 as another digit.
TEST(IniInteger, DecimalHexAndEverythingElse) {
  // clang-format off
  const IntegerCase cases[] = {
      {"10", 10},           {"  10\t", 10},       {"-1", -1},
      {"+7", 7},            {"0x0A", 10},         {"0X0a", 10},
      {"$0A", 10},          {"$0a", 10},          {"-$0A", -10},
      {"-0x10", -16},       {"007", 7},           {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},                 {"$7FFFFFFF", 2147483647},
      {"2147483648", std::nullopt},               {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},  {"$80000000", std::nullopt},
      {"0x1FFFFFFFF", std::nullopt},              {"", std::nullopt},
      {"   ", std::nullopt}, {"0x", std::nullopt}, {"$", std::nullopt},
      {"-", std::nullopt},  {"yes", std::nullopt}, {"1 2", std::nullopt},
      {"12abc", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt},
      {"0x-5", std::nullopt}, {"$ 5", std::nullopt}, {"1.5", std::nullopt},
      {"1,5", std::nullopt}, {"0b101", std::nullopt}, {"\x01" "5", std::nullopt},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(parseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

// A hand-edited file with everything the reader must cope with.
const char* const kUntidyFile =
    "; a comment line\r\n"
    "orphan=1\r\n"
    "  [ Form ]  \r\n"
    "  Top =  250  \r\n"
    "top=999\r\n"
    ";Left=5\r\n"
    "  ; Width=5\r\n"
    "Left\r\n"
    "=17\r\n"
    "Height=\r\n"
    "[alarm]\r\n"
    "Sound = \"  spaced  \"\r\n"
    "Quoted='x'\r\n"
    "Lonely=\"\r\n"
    "T1_HI=0x0A\r\n"
    "Eq=a=b\r\n"
    "[Form]\r\n"
    "Height=500\r\n"
    "InitMax=1\r\n";

TEST(IniReading, WindowsMatchingRules) {
  // The last argument of each read is the default. It differs from the values in the file, so a
  // default that comes back shows that no usable key was found.
  const IniReader ini(IniDocument::parse(kUntidyFile));
  EXPECT_EQ(ini.readInteger("Form", "Top", 0), 250);       // blanks around names and values
  EXPECT_EQ(ini.readInteger("FORM", "tOP", 0), 250);       // letter case ignored; first key wins
  EXPECT_EQ(ini.readInteger("Form", "Left", 100), 100);    // comment and a line without '='
  EXPECT_EQ(ini.readInteger("Form", "Width", 584), 584);   // indented comment
  EXPECT_EQ(ini.readInteger("Form", "Height", 703), 703);  // empty value: not a number
  EXPECT_EQ(ini.readString("Form", "Height", "x"), "");    // ... but an empty text
  // The line "=17" has no name, and asking for an empty name does not find it.
  EXPECT_EQ(ini.readInteger("Form", "", 3), 3);
  EXPECT_EQ(ini.readInteger("", "orphan", 7), 7);        // outside any section: ignored
  // InitMax=1 stands only in the second [Form], so a merged section would give true here.
  EXPECT_FALSE(ini.readBool("Form", "InitMax", false));  // a second [Form] is ignored
  // One pair of quotes is removed and the blanks inside it stay. A lone quote, as in Lonely, is no
  // pair and remains part of the value.
  EXPECT_EQ(ini.readString("Alarm", "Sound", ""), "  spaced  ");
  EXPECT_EQ(ini.readString("Alarm", "Quoted", ""), "x");
  EXPECT_EQ(ini.readString("Alarm", "Lonely", ""), "\"");
  EXPECT_EQ(ini.readInteger("Alarm", "T1_HI", 390), 10);
  // The line is split at its first '=', so later ones belong to the value.
  EXPECT_EQ(ini.readString("Alarm", "Eq", ""), "a=b");
  EXPECT_EQ(ini.readString("Alarm", "Missing", "default"), "default");
  EXPECT_EQ(ini.readString("Nowhere", "Sound", "default"), "default");
}

TEST(IniReading, LineBreaksOfEveryKindAndAByteOrderMark) {
  for (const char* text :
       {"[A]\r\nk=1\r\nm=2\r\n", "[A]\nk=1\nm=2", "[A]\rk=1\rm=2\r", "\xEF\xBB\xBF[A]\r\nk=1\nm=2\r"}) {
    const IniReader ini(IniDocument::parse(text));
    EXPECT_EQ(ini.readInteger("A", "k", 0), 1) << text;
    EXPECT_EQ(ini.readInteger("A", "m", 0), 2) << text;
  }
  // A CR LF pair is one break, but LF followed by CR is two, so both texts have an empty line in
  // the middle.
  EXPECT_EQ(IniDocument::parse("a\r\n\r\nb").lines(), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(IniDocument::parse("a\n\rb").lines(), (std::vector<std::string>{"a", "", "b"}));
  // Empty text gives no lines at all, not one empty line.
  EXPECT_TRUE(IniDocument::parse("").lines().empty());
}

TEST(IniReading, TextIsWindows1251OnDiskAndCutAt2047Characters) {
  const std::string longValue(100 * 1024, '\xE0');  // 100 KB of Cyrillic 'а'
  const std::string file =
      "[Alarm]\r\nSound=Windows XP - \xEE\xF8\xE8\xE1\xEA\xE0.wav\r\n"
      "Long=" +
      longValue + "\r\nAfter=5\r\nNul=ab\0cd\r\n";
  const IniReader ini(IniDocument::parse(std::string_view(file.data(), file.size())));
  EXPECT_EQ(ini.readString("Alarm", "Sound", ""), "Windows XP - ошибка.wav");
  std::string expected;
  // The limit counts characters, not bytes: 2047 of these letters take 4094 bytes in UTF-8, though
  // each is a single byte on disk.
  for (int i = 0; i < 2047; ++i) expected += "а";
  EXPECT_EQ(ini.readString("Alarm", "Long", ""), expected);
  // The value is there but is no number, so the default comes back.
  EXPECT_EQ(ini.readInteger("Alarm", "Long", -4), -4);
  EXPECT_EQ(ini.readInteger("Alarm", "After", 0), 5);  // the huge line does not swallow the next
  EXPECT_EQ(ini.readString("Alarm", "Nul", ""), "ab");
}

TEST(IniReading, GarbageAndBinaryBytesGiveDefaults) {
  std::string garbage;
  // A fixed start value makes the same 64 KiB on each run, so a failure can be repeated. The top
  // byte is used because the low bits of such a generator repeat after short cycles.
  std::uint32_t x = 12345;
  for (int i = 0; i < 64 * 1024; ++i) {
    x = x * 1103515245u + 12345u;
    garbage += static_cast<char>(x >> 24);
  }
  TempDir dir;
  writeBytes(dir / "incubator.ini", garbage);
  const IniReader ini(dir / "incubator.ini");
  EXPECT_EQ(ini.readInteger("Form", "Top", 100), 100);
  EXPECT_EQ(ini.readString("Alarm", "Sound", "s"), "s");
  // The default is true here, so a reader that answered false for a key it cannot find would be
  // noticed.
  EXPECT_TRUE(ini.readBool("Alarm", "T1_enable", true));
}

TEST(IniReading, MissingFileDirectoryOrImpossiblePathGivesDefaults) {
  TempDir dir;
  writeBytes(dir / "plain", "x");
  fs::create_directory(dir / "folder.ini");
  // The three paths fail in different ways: no such file, a directory in place of the file, and a
  // path that leads through a regular file.
  for (const fs::path& p : {dir / "absent.ini", dir / "folder.ini", dir / "plain" / "a.ini"}) {
    const IniReader ini(p);
    EXPECT_EQ(ini.readInteger("Form", "Top", 100), 100) << p;
  }
  EXPECT_FALSE(fs::exists(dir / "absent.ini"));  // reading never creates the file
}

// --- writing ---

TEST(IniWriting, FirstWriteCreatesFileSectionAndKey) {
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  IniWriteSequence w(ini);
  w.writeInteger("Color", "T1", 255).writeString("Alarm", "Sound", "Windows XP - ошибка.wav");
  // Flag comes after the [Alarm] key in the sequence but still joins T1, because its section
  // already exists. New sections follow in the order of their first key.
  w.writeBool("Color", "Flag", true).writeInteger("Eeprom", "porog", -1);
  EXPECT_FALSE(fs::exists(ini));  // nothing reaches the file before the sequence is written
  EXPECT_EQ(w.commit().error(), "");
  // The text goes in as UTF-8 and lands as one Windows-1251 byte per letter. A bool is stored as
  // 1.
  EXPECT_EQ(readBytes(ini),
            "[Color]\r\nT1=255\r\nFlag=1\r\n"
            "[Alarm]\r\nSound=Windows XP - \xEE\xF8\xE8\xE1\xEA\xE0.wav\r\n"
            "[Eeprom]\r\nporog=-1\r\n");
  // The INI is the only entry left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(IniWriting, KeepsUnknownLinesAndTheirOrder) {
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  // The input ends its lines with LF alone. The whole file is written anew, so untouched lines
  // also come out with CR LF, while their text, such as the blank after "kept as is", stays.
  writeBytes(ini,
             "; settings\n"
             "stray line\n"
             "[Unknown]\n"
             "Mine = kept as is \n"
             "\n"
             "[comport1]\n"
             "parity=odd\n"
             "Port=COM3\n"
             "; trailing comment\n"
             "\n"
             "[Form]\n"
             "Top=1\n"
             "Top=2\n");
  // FlowControl goes straight after Port=COM3, the last key of its section, and so before the
  // trailing comment and the blank line that set off the next section.
  const auto failure =
      IniWriteSequence(ini)
          .writeString("ComPort1", "Parity", "Even")       // replaced in place, program's spelling
          .writeString("ComPort1", "FlowControl", "None")  // after the section's last key
          .writeInteger("Form", "Top", 5)                  // the first of two duplicates
          .writeInteger("LogFile", "Time", 0)              // a new section at the end
          .commit();
  EXPECT_EQ(failure.error(), "");
  // Despite the variable's name, the result converts to true when the write succeeded.
  EXPECT_TRUE(failure);
  EXPECT_EQ(readBytes(ini),
            "; settings\r\n"
            "stray line\r\n"
            "[Unknown]\r\n"
            "Mine = kept as is \r\n"
            "\r\n"
            "[comport1]\r\n"
            "Parity=Even\r\n"
            "Port=COM3\r\n"
            "FlowControl=None\r\n"
            "; trailing comment\r\n"
            "\r\n"
            "[Form]\r\n"
            "Top=5\r\n"
            "Top=2\r\n"
            "[LogFile]\r\n"
            "Time=0\r\n");
  // Writer and reader must agree on which duplicate counts. Had the second Top been changed, the
  // reader would still see the old value in the first.
  EXPECT_EQ(IniReader(ini).readInteger("Form", "Top", 0), 5);
}

// Garbage text and a huge line stay where they are. A binary file is no INI to write keys into:
// it is kept beside the new file byte for byte, and the keys start a file of their own.
TEST(IniWriting, GarbageAndAHugeLineSurviveAWrite) {
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  const std::string huge(100 * 1024, 'z');
  // High bytes alone do not make a file binary. This text has no control characters, so it is kept
  // as an ordinary line and no backup is made.
  const std::string garbage = "\xFF\xFE\x80 junk = \x9C";
  writeBytes(ini, garbage + "\r\n" + huge + "\r\n");
  ASSERT_EQ(IniWriteSequence(ini).writeInteger("Alarm", "T1_HI", 5).commit().error(), "");
  EXPECT_EQ(readBytes(ini), garbage + "\r\n" + huge + "\r\n[Alarm]\r\nT1_HI=5\r\n");
  EXPECT_FALSE(fs::exists(binaryIniBackupPath(ini)));

  const char kBinary[] = "\x00\x01\xFF\xFE\x80 junk = \x9C";
  // The length is passed because the data starts with a zero byte, at which a plain C string would
  // end. The minus one drops the literal's own terminator.
  const std::string binary = std::string(kBinary, sizeof kBinary - 1) + "\r\n" + huge + "\r\n";
  writeBytes(ini, binary);
  ASSERT_EQ(IniWriteSequence(ini).writeInteger("Alarm", "T1_HI", 5).commit().error(), "");
  EXPECT_EQ(readBytes(ini), "[Alarm]\r\nT1_HI=5\r\n");
  EXPECT_EQ(readBytes(binaryIniBackupPath(ini)), binary);
  // Two entries: the new INI and the backup.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The program never writes a file it would take for binary: control characters in a value
// become blanks.
TEST(IniWriting, ControlCharactersInAValueBecomeBlanks) {
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  // The length of 8 carries the zero byte into the value, and the literal is split so that "b" and
  // "c" are not read as hex digits of an escape. The bytes 01, 1B and 00 each turn into one blank,
  // while the tab stays.
  ASSERT_EQ(IniWriteSequence(ini)
                .writeString("Mqtt", "Password",
                             std::string("a\x01"
                                         "b\x1B"
                                         "\tc\0d",
                                         8))
                .commit()
                .error(),
            "");
  EXPECT_EQ(readBytes(ini), "[Mqtt]\r\nPassword=a b \tc d\r\n");
  EXPECT_FALSE(holdsBinaryBytes(readBytes(ini)));
}

TEST(IniWriting, AWrittenKeyReadsBackWhateverTheFileHeld) {
  // Random documents from the characters that matter to the format: whatever a hand edit left,
  // a key that was set is the key that is read, and a second set changes no other line.
  const char alphabet[] = {'[', ']', '=', ';', ' ',  '\t', '\r',   '\n', 'a',
                           'A', 'k', 'K', '"', '\'', '\0', '\xE0', '1'};
  // The fixed start value gives the same 2000 documents on each run.
  std::uint32_t x = 99;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // Lengths run from 0 to 79, and each comes up 25 times.
    const int length = round % 80;
    for (int i = 0; i < length; ++i) {
      x = x * 1103515245u + 12345u;
      // The array is a plain list without a terminator, so sizeof is exactly the number of
      // characters to choose from.
      text += alphabet[(x >> 16) % sizeof alphabet];
    }
    IniDocument doc = IniDocument::parse(text);
    doc.set("a", "k", "first");
    // A copy, not a reference, so the second set cannot change what it is compared with.
    const std::vector<std::string> afterFirst = doc.lines();
    // The other letter case must find the same section and key. The blanks at both ends only
    // survive if the writer puts quotes around the value.
    doc.set("A", "K", " second ");
    // Going through the serialized text checks what a later start would read, not merely what the
    // document holds in memory.
    const IniDocument reread = IniDocument::parse(doc.serialize());
    ASSERT_EQ(IniReader(reread).readString("a", "k", "?"), " second ") << testing::PrintToString(text);
    std::size_t changed = 0;
    // The second set may replace a line but not add one. Equal sizes also keep the index in the
    // loop below within both lists.
    ASSERT_EQ(doc.lines().size(), afterFirst.size());
    // Each comparison adds 0 or 1, so the sum is the number of lines that differ.
    for (std::size_t i = 0; i < afterFirst.size(); ++i) changed += doc.lines()[i] != afterFirst[i];
    EXPECT_EQ(changed, 1u) << testing::PrintToString(text);
  }
}

struct TextCase {
  const char* value;
  const char* line;  // as it lands in the file
};

TEST(IniWriting, TextsReadBackAsWritten) {
  // Quotes are added only where reading would lose something: at a blank on either end, or around
  // a text that already sits in a matching pair. So "quoted" gets a second pair, of which the
  // reader removes one, while a single opening quote is no pair and is written bare.
  const TextCase cases[] = {
      {"plain", "K=plain"},
      {"", "K="},
      {" leading", "K=\" leading\""},
      {"trailing\t", "K=\"trailing\t\""},
      {"\"quoted\"", "K=\"\"quoted\"\""},
      {"'single'", "K=\"'single'\""},
      {"\"half", "K=\"half"},
      {"a=b;c", "K=a=b;c"},
  };
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  for (const auto& c : cases) {
    // Each row starts without a file, so the expected bytes are the whole result of one write.
    fs::remove(ini);
    ASSERT_EQ(IniWriteSequence(ini).writeString("S", "K", c.value).commit().error(), "");
    EXPECT_EQ(readBytes(ini), std::string("[S]\r\n") + c.line + "\r\n") << c.value;
    EXPECT_EQ(IniReader(ini).readString("S", "K", "?"), c.value);
  }
}

TEST(IniWriting, LineBreaksInsideAValueCannotInjectKeys) {
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  IniWriteSequence w(ini);
  // CR and LF each become one blank, so every break in this text leaves two. What looked like a
  // section and a key stays inside the value of Lread.
  w.writeString("Eeprom", "Lread", "x\r\n[Alarm]\r\nT1_HI=1");
  ASSERT_EQ(w.commit().error(), "");
  EXPECT_EQ(readBytes(ini), "[Eeprom]\r\nLread=x  [Alarm]  T1_HI=1\r\n");
  // The default comes back, so no [Alarm] section has come into being.
  EXPECT_EQ(IniReader(ini).readInteger("Alarm", "T1_HI", 390), 390);
}

TEST(IniWriting, ReplacesTheFileAtomicallyKeepingPermissionsAndLinks) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows, and permissions are not POSIX modes there";
#endif
  TempDir dir;
  const fs::path target = dir / "real.ini";
  const fs::path link = dir / "incubator.ini";
  writeBytes(target, "[A]\r\nk=1\r\n");
  // Only the owner may read and write, which is narrower than the usual mode for a new file. A
  // replacement made with default permissions would therefore show.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(target, link);
  // The write goes through the link. Replacing the link itself would turn it into a regular file
  // and leave real.ini with the old value.
  ASSERT_EQ(IniWriteSequence(link).writeInteger("A", "k", 2).commit().error(), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readBytes(target), "[A]\r\nk=2\r\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(IniWriting, FailureIsReportedWithThePathAndWritesNoKey) {
  TempDir dir;
  writeBytes(dir / "file", "not a directory");
  fs::create_directory(dir / "folder.ini");
  // The first path has a regular file where its directory should be, and the second is itself a
  // directory.
  for (const fs::path& p : {dir / "file" / "incubator.ini", dir / "folder.ini"}) {
    IniWriteSequence w(p);
    w.writeInteger("Color", "T1", 1).writeInteger("Color", "T2", 2);
    EXPECT_EQ(w.commit().error(), "Unable to write to " + p.string());
  }
  // A failed write must not leave a helper file behind, neither inside the folder nor beside it,
  // which the count of two entries below confirms.
  EXPECT_TRUE(fs::is_empty(dir / "folder.ini"));
  EXPECT_EQ(readBytes(dir / "file"), "not a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(IniWriting, AnExistingFileThatCannotBeReplacedStaysAsItWas) {
  // A readable file in a directory where nothing can be created (root ignores permissions).
  const fs::path readOnly = "/proc/version";
  if (!fs::is_regular_file(readOnly)) GTEST_SKIP() << "no /proc";
  const std::string before = readBytes(readOnly);
  // The file reads normally, so the failure has to come from the writing step.
  IniWriteSequence w(readOnly);
  w.writeInteger("Form", "Top", 1).writeInteger("Form", "Left", 2);
  EXPECT_EQ(w.commit().error(), "Unable to write to /proc/version");
  EXPECT_EQ(readBytes(readOnly), before);
}

TEST(IniWriting, EachKeyOfASequenceIsWrittenOnce) {
  TempDir dir;
  const fs::path ini = dir / "incubator.ini";
  IniWriteSequence w(ini);
  EXPECT_EQ(w.commit().error(), "");
  EXPECT_FALSE(fs::exists(ini));  // nothing to write, no file
  w.writeInteger("A", "k", 1);
  EXPECT_EQ(w.commit().error(), "");
  // The first commit emptied the sequence, so this one has nothing to write and still reports
  // success.
  EXPECT_EQ(w.commit().error(), "");  // written once: the sequence is empty afterwards
  EXPECT_EQ(readBytes(ini), "[A]\r\nk=1\r\n");
}

}  // namespace
}  // namespace inc
