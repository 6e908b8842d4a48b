// Save As and Open of log files: the bytes written, the lines and slots loaded, the messages.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "core/log/log_files.h"
#include "core/text/cp1251.h"
#include "core/text/system_error.h"
#include "test_support.h"

namespace inc {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::StationRig;
using test::telemetryFrame;
using test::TempDir;
using test::writeBytes;

constexpr double kUntouched = -77.0;  // what a slot held before an Open

std::string reading(const std::string& t1, const std::string& hm, const std::string& outs,
                    const std::string& time = "10:15:30") {
  return "T1=" + t1 + "  T2=37,4  T3=25,1  HM=" + hm + "  OUT=" + outs + "  14.12.24 " + time;
}

struct OpenRig : StationRig {
  TempDir tmp;
  fs::path file = tmp / "opened.txt";
  OpenRig() {
    auto& v = *values;
    v.T1Values.fill(kUntouched);
    v.HmValues.fill(7);
    station.graph().chart().setMaxXValue(kStaleMaxX);
  }
  // Open ends by setting the X range from the window length (150 lines by default).
  bool xRangeRefreshed() const { return station.graph().chart().MaxXValue() == 150; }
  bool xRangeUntouched() const { return station.graph().chart().MaxXValue() == kStaleMaxX; }
  static constexpr double kStaleMaxX = 7;
  bool open(const std::string& bytes) {
    writeBytes(file, bytes);
    return station.openLog(file);
  }
};

// ---------- Save As ----------

struct SaveAsCase {
  const char* name;
  std::string opened;  // bytes of a file opened first; empty: a log built by the decoder
  int readingsAfter;   // readings appended afterwards
  std::string expectedWithoutReadings;
};

class SaveAsTest : public ::testing::TestWithParam<SaveAsCase> {};

TEST_P(SaveAsTest, WritesTheLogsTextWithItsEnding) {
  const auto& c = GetParam();
  OpenRig rig;
  if (!c.opened.empty()) rig.open(c.opened);  // lines that are no readings load all the same
  std::string expected = c.expectedWithoutReadings;
  for (int i = 0; i < c.readingsAfter; ++i) {
    rig.clock.t.second = i;
    rig.feed(test::exampleFrame());
    const std::string line = utf8ToCp1251(rig.log.line(rig.log.lineCount() - 1));
    // A decoder-built log ends every line with CR LF; an opened one keeps its own ending.
    if (c.opened.empty() || c.opened.ends_with("\n")) expected += line + "\r\n";
    else expected += "\r\n" + line;
  }
  const fs::path out = rig.tmp / "saved.txt";
  ASSERT_TRUE(rig.station.saveLogAs(out));
  EXPECT_EQ(readBytes(out), expected);
  EXPECT_FALSE(rig.log.modified());
  EXPECT_TRUE(rig.dialogs.questions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SaveAsTest,
    ::testing::Values(SaveAsCase{"EmptyLog", "", 0, ""}, SaveAsCase{"DecoderBuilt", "", 3, ""},
                      SaveAsCase{"OpenedWithFinalBreak", "a\r\nb\r\n", 0, "a\r\nb\r\n"},
                      SaveAsCase{"OpenedWithoutFinalBreak", "\r\na\r\nb", 0, "\r\na\r\nb"},
                      SaveAsCase{"DailyFileThenReadings", "\r\na", 2, "\r\na"},
                      SaveAsCase{"FinalBreakThenReadings", "a\r\n", 2, "a\r\n"},
                      SaveAsCase{"MixedBreaksBecomeCrLf", "a\nb\rc\r\n\n", 0, "a\r\nb\r\nc\r\n\r\n"},
                      SaveAsCase{"Cp1251BytesRoundTrip", "\xCB\xEE\xF2\xEA\xE8 \x98\x01\xFF", 0,
                                 "\xCB\xEE\xF2\xEA\xE8 \x98\x01\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveAs, ProposesTodaysFileName) {
  StationRig rig;
  rig.clock.t = {2024, 3, 9, 8, 0, 0};
  EXPECT_EQ(rig.station.saveDialogFileName(), "2024-03-09.txt");
}

TEST(SaveAs, ExistingFileAsksAndNoWritesNothing) {
  OpenRig rig;
  rig.feed(test::exampleFrame());
  const fs::path out = rig.tmp / "exists.txt";
  writeBytes(out, "keep me");
  rig.dialogs.answer = false;
  EXPECT_FALSE(rig.station.saveLogAs(out));
  ASSERT_EQ(rig.dialogs.questions.size(), 1u);
  EXPECT_EQ(rig.dialogs.questions[0].first, "Такой файл есть.  Продолжить?");
  EXPECT_EQ(rig.dialogs.questions[0].second, "Совпадение имен.");
  EXPECT_EQ(readBytes(out), "keep me");
  EXPECT_TRUE(rig.log.modified());

  rig.dialogs.answer = true;
  EXPECT_TRUE(rig.station.saveLogAs(out));
  EXPECT_EQ(readBytes(out), utf8ToCp1251(rig.log.line(0)) + "\r\n");
  EXPECT_FALSE(rig.log.modified());
}

TEST(SaveAs, WriteErrorIsShownWithTheSystemsTextAndKeepsTheFlag) {
  OpenRig rig;
  rig.feed(test::exampleFrame());
  const fs::path out = rig.tmp / "no-such-dir" / "x.txt";
  EXPECT_FALSE(rig.station.saveLogAs(out));
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_NE(rig.dialogs.messages[0].find("Нет такого файла или каталога"), std::string::npos)
      << rig.dialogs.messages[0];
  EXPECT_NE(rig.dialogs.messages[0].find(out.string()), std::string::npos);
  EXPECT_TRUE(rig.log.modified());
}

// The operator reads the reason in Russian: the errors a file meets most have texts of the
// program's own, whatever language the C library speaks; any other keeps the system's text.
TEST(SaveAs, SystemReasonIsRussianForTheCommonErrors) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "Нет такого файла или каталога"},
      {EACCES, "Отказано в доступе"},
      {ENOSPC, "На устройстве не осталось свободного места"},
      {EROFS, "Файловая система доступна только для чтения"},
      {0, "Ошибка ввода-вывода"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(systemErrorText(error), text) << error;
  EXPECT_EQ(systemErrorText(ECONNREFUSED), std::generic_category().message(ECONNREFUSED));
}

// ---------- Open ----------

TEST(Open, DailyLogFileLineZeroIsEmptyAndFileLineKFillsSlotK) {
  OpenRig rig;
  rig.log.append("the operator's line");
  const std::string a = reading("36.5", "40", "_2______");
  const std::string b = reading("37,25", "41", "________") + "_Проветривание_Лотки";
  ASSERT_TRUE(rig.open("\r\n" + a + "\r\n" + utf8ToCp1251(b)));

  EXPECT_EQ(rig.log.lines(), (std::vector<std::string>{"", a, b}));
  EXPECT_FALSE(rig.log.modified());
  EXPECT_FALSE(rig.log.endsWithBreak());
  const auto& v = rig.station.values();
  EXPECT_DOUBLE_EQ(v.T1Values[0], kUntouched);
  EXPECT_EQ(v.HmValues[0], 7);
  EXPECT_DOUBLE_EQ(v.T1Values[1], 36.5);
  EXPECT_DOUBLE_EQ(v.T2Values[1], 37.4);
  EXPECT_DOUBLE_EQ(v.T3Values[1], 25.1);
  EXPECT_EQ(v.HmValues[1], 40);
  EXPECT_EQ(v.OutFlagValues[1], 1);
  EXPECT_DOUBLE_EQ(v.T1Values[2], 37.25);
  EXPECT_EQ(v.OutFlagValues[2], 0);
  EXPECT_EQ(rig.display.status, rig.file.string());
  EXPECT_EQ(rig.display.scrollMax, 2);
  EXPECT_EQ(rig.display.scrollPos, 2);
  EXPECT_TRUE(rig.xRangeRefreshed());
  EXPECT_TRUE(rig.dialogs.messages.empty());
}

TEST(Open, SkippedLinesKeepTheSlotsAligned) {
  OpenRig rig;
  const std::string a = reading("30,0", "30", "________");
  const std::string b = reading("33,0", "33", "_2______");
  ASSERT_TRUE(rig.open(a + "\r\n; a note\r\n\r\n" + b + "\r\n"));
  EXPECT_EQ(rig.log.lines(), (std::vector<std::string>{a, "; a note", "", b}));
  EXPECT_TRUE(rig.log.endsWithBreak());
  const auto& v = rig.station.values();
  EXPECT_DOUBLE_EQ(v.T1Values[0], 30.0);
  EXPECT_DOUBLE_EQ(v.T1Values[1], kUntouched);
  EXPECT_DOUBLE_EQ(v.T1Values[2], kUntouched);
  EXPECT_DOUBLE_EQ(v.T1Values[3], 33.0);
  EXPECT_EQ(v.HmValues[3], 33);
  EXPECT_EQ(v.OutFlagValues[3], 1);
}

struct BreakCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  bool endsWithBreak;
};

class LineBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakTest, SplitsAtCrLfLoneCrAndLoneLf) {
  const auto& c = GetParam();
  const LogFileLines l = decodeLogFile(c.bytes);
  EXPECT_EQ(l.lines, c.lines);
  EXPECT_EQ(l.endsWithBreak, c.endsWithBreak);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineBreakTest,
    ::testing::Values(BreakCase{"Empty", "", {}, false}, BreakCase{"OneBreak", "\r\n", {""}, true},
                      BreakCase{"NoFinalBreak", "a\r\nb", {"a", "b"}, false},
                      BreakCase{"FinalCrLf", "a\r\nb\r\n", {"a", "b"}, true},
                      BreakCase{"LoneLf", "a\nb\n", {"a", "b"}, true},
                      BreakCase{"LoneCr", "a\rb\r", {"a", "b"}, true},
                      BreakCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}, false},
                      BreakCase{"Mixed", "\r\na\rb\nc\r\n\r\nd", {"", "a", "b", "c", "", "d"}, false},
                      BreakCase{"Windows1251", "\xCB\xEE\xF2\xEA\xE8\r\n", {"Лотки"}, true},
                      BreakCase{"Utf8WithBom", "\xEF\xBB\xBF\xD0\x9B\xD0\xBE\r\nx", {"Ло", "x"}, false},
                      BreakCase{"BomButNotUtf8", "\xEF\xBB\xBF\xCB\xEE", {"Ло"}, false},
                      BreakCase{"BomOnly", "\xEF\xBB\xBF", {}, false},
                      BreakCase{"ControlAndNulBytes",
                                std::string("a\0b\x01\x98", 5),
                                {std::string("a\0b\x01\xC2\x98", 6)},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Open, BothDecimalMarksAreRead) {
  for (char sep : {',', '.'}) {
    StationRig rig;
    TempDir tmp;
    Station station({.log = &rig.log, .clock = &rig.clock, .display = &rig.display, .dialogs = &rig.dialogs},
                    NumberFormat(sep));
    writeBytes(tmp / "f.txt",
               reading("37.5", "50", "________") + "\r\n" + reading("36,25", "51", "________"));
    ASSERT_TRUE(station.openLog(tmp / "f.txt")) << sep;
    EXPECT_DOUBLE_EQ(station.values().T1Values[0], 37.5);
    EXPECT_DOUBLE_EQ(station.values().T1Values[1], 36.25);
  }
}

TEST(Open, OutputChoiceDecidesWhichOutputTheFlagsFollow) {
  const std::string heatingOnly = reading("37,0", "50", "_2______");
  const std::string humidifierOnly = reading("37,0", "50", "___4____");
  for (auto [choice, heating, humidifier] :
       {std::tuple{OutputChoice::WaterHeating, 1, 0}, std::tuple{OutputChoice::Humidity, 0, 1}}) {
    OpenRig rig;
    test::chooseOutput(rig.station, choice);
    ASSERT_TRUE(rig.open(heatingOnly + "\r\n" + humidifierOnly));
    EXPECT_EQ(rig.station.values().OutFlagValues[0], heating);
    EXPECT_EQ(rig.station.values().OutFlagValues[1], humidifier);
  }
}

struct ConversionCase {
  const char* name;
  std::string badLine;
  std::string named;  // the text the message must name
  const char* kind;
};

class ConversionErrorTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionErrorTest, EndsTheOpenAtThatLine) {
  const auto& c = GetParam();
  OpenRig rig;
  rig.display.scrollMax = rig.display.scrollPos = 5;  // the navigation before the Open
  const std::string good = reading("30,0", "30", "_2______");
  const std::string after = reading("31,0", "31", "_2______");
  EXPECT_FALSE(rig.open(good + "\r\n" + c.badLine + "\r\n" + after));

  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  const std::string& m = rig.dialogs.messages[0];
  EXPECT_NE(m.find("\"" + c.named + "\""), std::string::npos) << m;
  EXPECT_NE(m.find(c.kind), std::string::npos) << m;
  EXPECT_NE(m.find("Строка 2"), std::string::npos) << m;
  // Every line is loaded, the flag is clear; slots only before the bad line.
  EXPECT_EQ(rig.log.lines(), (std::vector<std::string>{good, c.badLine, after}));
  EXPECT_FALSE(rig.log.modified());
  const auto& v = rig.station.values();
  EXPECT_DOUBLE_EQ(v.T1Values[0], 30.0);
  EXPECT_DOUBLE_EQ(v.T1Values[1], kUntouched);
  EXPECT_EQ(v.HmValues[1], 7);
  EXPECT_DOUBLE_EQ(v.T1Values[2], kUntouched);
  // Curves and navigation keep their state; the status bar keeps the path.
  EXPECT_EQ(rig.display.scrollMax, 5);
  EXPECT_TRUE(rig.xRangeUntouched());
  EXPECT_EQ(rig.display.status, rig.file.string());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConversionErrorTest,
    ::testing::Values(ConversionCase{"BadT2",
                                     "T1=37,0  T2=3x.1  T3=25,1  HM=50  OUT=________  14.12.24 10:00:00",
                                     "3x,1", "не является числом"},
                      ConversionCase{"EmptyT3", "T1=37,0  T2=37,0  T3=  HM=50", "", "не является числом"},
                      ConversionCase{"BadHm", "T1=37,0  T2=37,0  T3=25,1  HM=5%  OUT=________", "5%",
                                     "не является целым числом"},
                      ConversionCase{"HmTooLargeForAnInteger", "T1=1  T2=1  T3=1  HM=99999999999",
                                     "99999999999", "не является целым числом"},
                      ConversionCase{"TypedText", "abc", "abc", "не является числом"},
                      ConversionCase{"BlankLineIsNotEmpty", "   ", "", "не является числом"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Open, VeryLongBadLineIsNamedShortened) {
  OpenRig rig;
  const std::string longText(1'000'000, '9');
  EXPECT_FALSE(rig.open("T1=" + longText + "x"));
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_LT(rig.dialogs.messages[0].size(), 300u);
  EXPECT_NE(rig.dialogs.messages[0].find("9999…"), std::string::npos);
  ASSERT_EQ(rig.log.lineCount(), 1u);
  EXPECT_EQ(rig.log.line(0).size(), longText.size() + 4);  // nothing of the line is lost
}

TEST(Open, VeryLongCommentLineLoadsWhole) {
  OpenRig rig;
  const std::string longComment = ";" + std::string(2'000'000, 'x');
  ASSERT_TRUE(rig.open(longComment + "\r\n" + reading("30,0", "30", "________")));
  EXPECT_EQ(rig.log.line(0), longComment);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[1], 30.0);
}

std::string manyLines(std::size_t n) {
  std::string bytes;
  bytes.reserve(n * 80);
  for (std::size_t i = 0; i < n; ++i) {
    bytes += reading(std::to_string(20 + i % 20) + ",5", std::to_string(i % 100), "_2______");
    bytes += "\r\n";
  }
  return bytes;
}

TEST(Open, ExactlyHundredThousandLinesOpenWithoutTheMessage) {
  OpenRig rig;
  ASSERT_TRUE(rig.open(manyLines(100000)));
  EXPECT_TRUE(rig.dialogs.messages.empty());
  EXPECT_EQ(rig.log.lineCount(), 100000u);
  EXPECT_EQ(rig.station.values().HmValues[99999], 99);
  EXPECT_EQ(rig.display.scrollMax, 99999);
  EXPECT_TRUE(rig.xRangeRefreshed());
}

TEST(Open, HundredThousandAndOneLinesWarnOnceAndGoOn) {
  OpenRig rig;
  ASSERT_TRUE(rig.open(manyLines(100001)));
  ASSERT_EQ(rig.dialogs.messages.size(), 1u);
  EXPECT_EQ(rig.dialogs.messages[0],
            "Превышено максимальное количество строк! Программа будет работать не правильно!");
  EXPECT_EQ(rig.log.lineCount(), 100001u);
  EXPECT_EQ(rig.station.values().HmValues[99999], 99);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[99999], 39.5);
  EXPECT_EQ(rig.display.scrollMax, 100000);
  EXPECT_TRUE(rig.xRangeRefreshed());

  // A reading now gets a line but no slot, and the capacity rule clears the log.
  rig.feed(test::exampleFrame());
  EXPECT_EQ(rig.log.lineCount(), 0u);
}

TEST(Open, NoOrOneLineLeavesTheScrollBarAlone) {
  for (const std::string& bytes : {std::string(), reading("30,0", "30", "________")}) {
    OpenRig rig;
    rig.display.scrollMax = rig.display.scrollPos = 9;
    ASSERT_TRUE(rig.open(bytes));
    EXPECT_EQ(rig.display.scrollMax, 9);
    EXPECT_TRUE(rig.xRangeRefreshed());
  }
}

// An unreadable file must not cost the operator the log on screen.
TEST(Open, UnreadableFileLeavesTheLogAndArraysAsTheyWere) {
  struct Case {
    const char* name;
    std::function<fs::path(const TempDir&)> make;
    const char* systemText;
  };
  // clang-format off
  const Case cases[] = {
      {"Missing", [](const TempDir& t) { return t / "missing.txt"; }, "Нет такого файла или каталога"},
      {"Directory", [](const TempDir& t) { fs::create_directory(t / "d.txt"); return t / "d.txt"; },
#ifdef _WIN32
       "Отказано в доступе"},  // what Windows answers for a directory opened as a file
#else
       "Это каталог"},
#endif
#ifndef _WIN32
      // Nothing that could keep the window waiting is read: a pipe nobody writes to, a device,
      // a file of the kernel's.
      {"Fifo", [](const TempDir& t) { ::mkfifo((t / "day.txt").c_str(), 0600); return t / "day.txt"; },
       kNotPlainFileText},
      {"Device", [](const TempDir&) { return fs::path("/dev/zero"); }, kNotPlainFileText},
      {"KernelFile", [](const TempDir&) { return fs::path("/proc/self/status"); }, kNotPlainFileText},
#endif
  };
  // clang-format on
  for (const auto& c : cases) {
    OpenRig rig;
    rig.feed(test::exampleFrame());
    rig.feed(test::exampleFrame());
    rig.display.scrollMax = 1;
    const fs::path file = c.make(rig.tmp);
    EXPECT_FALSE(rig.station.openLog(file)) << c.name;
    EXPECT_EQ(rig.log.lineCount(), 2u) << c.name;
    EXPECT_TRUE(rig.log.modified()) << c.name;
    EXPECT_DOUBLE_EQ(rig.station.values().T1Values[1], 37.5) << c.name;
    EXPECT_TRUE(rig.xRangeUntouched()) << c.name;
    ASSERT_EQ(rig.dialogs.messages.size(), 1u) << c.name;
    EXPECT_NE(rig.dialogs.messages[0].find(c.systemText), std::string::npos) << rig.dialogs.messages[0];
    EXPECT_NE(rig.dialogs.messages[0].find(file.string()), std::string::npos) << c.name;
  }
}

TEST(Open, TouchesNeitherPendingTextNorDailyFileAndReadingsFollowBelow) {
  OpenRig rig;
  rig.station.setDailyLogDirectory(rig.tmp / "log");
  rig.feed(test::exampleFrame());
  const std::string pending = rig.station.pendingLogText();
  const std::string opened = reading("30,0", "30", "________");
  ASSERT_TRUE(rig.open(opened + "\r\n"));
  EXPECT_EQ(rig.station.pendingLogText(), pending);
  EXPECT_FALSE(fs::exists(rig.tmp / "log"));

  rig.clock.t.second = 59;
  rig.feed(test::exampleFrame());
  ASSERT_EQ(rig.log.lineCount(), 2u);
  EXPECT_EQ(rig.log.line(0), opened);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[1], 37.5);
  EXPECT_EQ(rig.station.pendingLogText(), pending + "\r\n" + rig.log.line(1));
}

TEST(Open, Utf8FileWithByteOrderMarkLoadsItsText) {
  OpenRig rig;
  const std::string line = reading("30,0", "30", "____5___") + "_Лотки";
  ASSERT_TRUE(rig.open("\xEF\xBB\xBF" + line + "\r\n"));
  EXPECT_EQ(rig.log.line(0), line);
  EXPECT_DOUBLE_EQ(rig.station.values().T1Values[0], 30.0);
}

// Whatever bytes a file holds come back from Save As as they were read (line breaks as CR LF).
TEST(Open, EveryByteSurvivesOpenAndSaveAs) {
  OpenRig rig;
  std::string bytes = ";";
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  bytes += "\r\n" + reading("30,0", "30", "________") + "\r\n;" + std::string(100000, '\xFF');
  ASSERT_TRUE(rig.open(bytes));
  EXPECT_TRUE(rig.dialogs.messages.empty());
  const fs::path out = rig.tmp / "again.txt";
  ASSERT_TRUE(rig.station.saveLogAs(out));
  EXPECT_EQ(readBytes(out), bytes);
}

// The one-pass field walk gives exactly what the extractors give.
TEST(ReadingFields, SameAsTheExtractors) {
  const std::string lines[] = {
      "",
      "abc",
      "=",
      "T1==5",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки",
      "  \tT1=1\tT2=2 T3=3 HM=4 OUT=12345678901 x",
      "T1=1 T2=2",
      "a=b=c=d=e=Жжжжжжжжжж",
      "OUT=",
      "T1=  T2=  T3=  HM=  OUT=  ",
  };
  for (const auto& l : lines) {
    const ReadingFields f = readingFields(l);
    EXPECT_EQ(f.t1, equalsField(l, 1)) << l;
    EXPECT_EQ(f.t2, equalsField(l, 2)) << l;
    EXPECT_EQ(f.t3, equalsField(l, 3)) << l;
    EXPECT_EQ(f.hm, equalsField(l, 4)) << l;
    EXPECT_EQ(f.outs, outsField(l)) << l;
  }
}

// Open reads plain decimals by a shortcut; it must give the very double the full conversion
// gives.
TEST(Open, NumbersReadAsTheFullConversionReadsThem) {
  const NumberFormat fmt(',');
  for (int i = 0; i < 2'000'000; i += 7) {
    const std::string t =
        std::to_string(i / 10000) + (i % 3 ? "," : ".") + std::to_string(10000 + i % 10000).substr(1);
    const std::string line = "T1=" + t + "  T2=" + t.substr(0, t.size() - 3) + "  T3=0,1  HM=5";
    const LineConversion c = convertLine(line, fmt);
    ASSERT_TRUE(c.values) << line;
    ASSERT_EQ(c.values->t1, *fmt.parseDouble(t)) << t;
    ASSERT_EQ(c.values->t2, *fmt.parseDouble(t.substr(0, t.size() - 3))) << t;
  }
  for (const char* odd : {"+37,5", "-0,5", "1e3", ".5", "5.", "0000000000000000012,5", "1234567890123456"}) {
    const std::string line = std::string("T1=") + odd + "  T2=1  T3=1  HM=1";
    const LineConversion c = convertLine(line, fmt);
    const auto full = fmt.parseDouble(odd);
    ASSERT_EQ(c.values.has_value(), full.has_value()) << odd;
    if (full) {
      EXPECT_EQ(c.values->t1, *full) << odd;
    }
  }
}

// Lines as the program writes them are converted in one pass along them. On the written layout,
// and on lines that leave it at any one place, Open must give what the field extractors and the
// full conversions give: the same values, or the same failing field.
TEST(Open, LinesConvertAsTheirExtractedFieldsDo) {
  const std::string lines[] = {
      "T1=37,5625  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки",
      "T1=37.5  T2=0  T3=100,0  HM=0  OUT=12345678",
      "T1=-0,5  T2=+1  T3=1e3  HM=55  OUT=________",
      "T1=37,5,0  T2=37,4  T3=25,1  HM=55  OUT=________",
      "T1=0000000000000000012,5  T2=37,4  T3=25,1  HM=55  OUT=________",
      "T1=37,5  T2=.5  T3=25,1  HM=55  OUT=________",
      "T1=37,5  T2=37,4  T3=5.  HM=55  OUT=________",
      "T1=37,5  T2=37,4  T3=25,1  HM=+55  OUT=________",
      "T1=37,5  T2=37,4  T3=25,1  HM=123456789  OUT=________",
      "T1=37,5  T2=37,4  T3=25,1  HM=2147483647  OUT=________",
      "T1=37,5  T2=37,4  T3=25,1  HM=2147483648  OUT=________",
      "T1=37,5  T2=37,4  T3=25,1  HM=5,5  OUT=________",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___ \t ",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT= \t_2__5___",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=ab  ",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=Жжжжжжжжжж",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___Ж",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___\x96",
      "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=",
      "T1=37,5  T2=37,4  T3=25,1  HM=55",
      "T1=37,5  T2=3=7  T3=25,1  HM=55  OUT=________",
      "T1=37,5   T2=37,4  T3=25,1  HM=55  OUT=________",
      "T1=37,5\t T2=37,4  T3=25,1  HM=55  OUT=________",
      " T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=________",
      "T2=37,5  T1=37,4  T3=25,1  HM=55  OUT=________",
  };
  const NumberFormat fmt(',');
  for (const std::string& line : lines) {
    const LineConversion c = convertLine(line, fmt);
    const std::optional<double> t[] = {fmt.parseDouble(equalsField(line, 1)),
                                       fmt.parseDouble(equalsField(line, 2)),
                                       fmt.parseDouble(equalsField(line, 3))};
    const std::optional<std::int64_t> parsedHm = parseDecimalInt(equalsField(line, 4));
    const bool hmFits = parsedHm && *parsedHm >= INT32_MIN && *parsedHm <= INT32_MAX;
    const std::int64_t hm = hmFits ? *parsedHm : 0;
    const int failed = !t[0] ? 1 : !t[1] ? 2 : !t[2] ? 3 : !hmFits ? 4 : 0;
    ASSERT_EQ(c.values.has_value(), failed == 0) << line;
    if (!c.values) {
      EXPECT_EQ(c.failedField, failed) << line;
      continue;
    }
    EXPECT_EQ(c.values->t1, *t[0]) << line;
    EXPECT_EQ(c.values->t2, *t[1]) << line;
    EXPECT_EQ(c.values->t3, *t[2]) << line;
    EXPECT_EQ(c.values->hm, hm) << line;
    EXPECT_EQ(c.values->outs, outsField(line)) << line;
  }
}

}  // namespace
}  // namespace inc
