// analyze and export: log files in, the analysis result and CSV out.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cli_support.h"
#include "core/analysis/output_analysis.h"
#include "core/log/csv_export.h"
#include "core/log/log_files.h"
#include "core/log/reading_log.h"
#include "core/text/cp1251.h"

namespace {

namespace fs = std::filesystem;
using clitest::readFile;
using clitest::run;

class LogCommandsTest : public clitest::CliTest {
 protected:
  // Writes UTF-8 text as a log file on disk: Windows-1251, the given line break.
  fs::path logFile(const std::string& utf8Text, const std::string& name = "log.txt") {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << inc::utf8ToCp1251(utf8Text);
    return p;
  }
};

const std::string kLog =
    "\r\n"
    "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки\r\n"
    "T1=37.6  T2=37.5  T3=25,2  HM=56  OUT=_2______  14.12.24 10:15:31\r\n"
    "; the heater was checked here\r\n"
    "T1=37,4  T2=37,3  T3=25,0  HM=60  OUT=___4____  14.12.24 10:15:32_АВАРИЯ!\r\n"
    "T1=bad  T2=37,3  T3=25,0  HM=60  OUT=________  14.12.24 10:15:33";

TEST_F(LogCommandsTest, AnalyzePrintsTheResultAsUtf8Lines) {
  const auto file = logFile(kLog);
  const auto r = run("analyze " + file.string() + " --kind N");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "- Включение вывода НАГРЕВ ВОДЫ (2) -\n"
            "14.12.24  10:15:30_Проветривание_Лотки    Включение  T1=37,5 T2=37,4\n"
            // A comment line is evaluated like any other: its OUT text is no reading's.
            "here  here    _Выключение  T1=; T2=;\n");
}

TEST_F(LogCommandsTest, AnalyzeReadsEveryKindOfLineBreak) {
  std::string lf = kLog, cr = kLog;
  for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p + 0, 1);
  for (std::size_t p; (p = cr.find("\r\n")) != std::string::npos;) cr.erase(p + 1, 1);
  const auto expected = run("analyze " + logFile(kLog).string() + " --kind L").out;
  EXPECT_EQ(expected,
            "- Движение лотков -\n"
            "14.12.24  10:15:30_Проветривание_Лотки    Реверс  \n"
            "14.12.24  10:15:31    _Выключение\n");
  EXPECT_EQ(run("analyze --kind L " + logFile(lf, "lf.txt").string()).out, expected);
  EXPECT_EQ(run("analyze " + logFile(cr, "cr.txt").string() + " --kind L").out, expected);
}

TEST_F(LogCommandsTest, ExportWritesOneRowPerReadingLine) {
  const auto file = logFile(kLog);
  const std::string expected =
      "line,date,time,t1,t2,t3,hm,outs,status\r\n"
      "1,14.12.24,10:15:30,37.5,37.4,25.1,55,_2__5___,_Проветривание_Лотки\r\n"
      "2,14.12.24,10:15:31,37.6,37.5,25.2,56,_2______,\r\n"
      "4,14.12.24,10:15:32,37.4,37.3,25,60,___4____,_АВАРИЯ!\r\n";
  const auto r = run("export " + file.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);

  const auto out = dir / "out.csv";
  EXPECT_EQ(run("export " + file.string() + " --output " + out.string()).status, 0);
  EXPECT_EQ(readFile(out), expected);
}

TEST_F(LogCommandsTest, ExportQuotesFieldsThatNeedIt) {
  const auto file = logFile("T1=1  T2=2  T3=3  HM=4  OUT=a,\"b____  d,1 t\"x_s,t\r\n");
  EXPECT_EQ(run("export " + file.string()).out,
            "line,date,time,t1,t2,t3,hm,outs,status\r\n"
            "0,\"d,1\",\"t\"\"x\",1,2,3,4,\"a,\"\"b____\",\"_s,t\"\r\n");
}

TEST_F(LogCommandsTest, SimulatedDayThroughReplayExportAndAnalyze) {
  const auto cap = dir / "capture.bin";
  ASSERT_EQ(run("simulate --output " + cap.string() + " --count 2000 --seed 4").status, 0);
  const auto replay = run("--decimal , replay " + cap.string());
  ASSERT_EQ(replay.status, 0);
  // As a daily file: an empty first line, CR LF before every reading.
  std::string daily;
  for (std::size_t b = 0, e; (e = replay.out.find('\n', b)) != std::string::npos; b = e + 1)
    daily += "\r\n" + replay.out.substr(b, e - b);
  const auto file = logFile(daily);

  const auto csv = run("export " + file.string());
  ASSERT_EQ(csv.status, 0);
  std::size_t rows = 0;
  for (std::size_t p = 0; (p = csv.out.find("\r\n", p)) != std::string::npos; p += 2) ++rows;
  EXPECT_EQ(rows, 2001u);  // header + every reading

  const auto trays = run("analyze " + file.string() + " --kind L");
  ASSERT_EQ(trays.status, 0);
  EXPECT_EQ(trays.out.rfind("- Движение лотков -\n", 0), 0u);
  EXPECT_NE(trays.out.find("_Выключение\n"), std::string::npos);
}

// A daily file longer than the value slots: the trays turn every 7000 lines, the heater runs for
// a few lines every 5000, and the very last line switches the trays, the heater and the alarm
// relay on. With `marked` the file is UTF-8 after a byte order mark.
std::string longDailyFile(std::size_t lines, bool marked) {
  std::string text = marked ? "\xEF\xBB\xBF\r\n" : "\r\n";
  for (std::size_t i = 1; i < lines; ++i) {
    std::string outs = "________";
    if (i % 7000 < 10) outs[4] = '5';
    if (i % 5000 < 3) outs[1] = '2';
    if (i + 1 == lines) outs = "_2__5__8";
    const std::string status = i % 9000 == 0 ? "_Проветривание" : "";
    text += "T1=37," + std::to_string(i % 10) + "  T2=37,4  T3=25,1  HM=" + std::to_string(40 + i % 50) +
            "  OUT=" + outs + "  14.12.24 10:" + std::to_string(10 + i % 50) + ":30" + status + "\r\n";
  }
  return marked ? text : inc::utf8ToCp1251(text);
}

// The window's Open of the same file, and its analysis over every line of it.
std::string analysisAfterOpen(const fs::path& file, char kind) {
  const auto opened = inc::readLogFile(file);
  EXPECT_TRUE(opened) << opened.error();
  inc::VectorReadingLog log;
  log.replaceAll(opened->lines, opened->endsWithBreak);
  return inc::runOutputAnalysis(*inc::findAnalysis(kind), log);
}

// The program's output for a file given through a pipe, which cannot be read twice.
std::string throughPipe(const fs::path& file, const std::string& args) {
  const std::string cmd = "cat '" + file.string() + "' | " + INCUBATOR_EXE + " " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

// Every line of a file longer than the value slots is analysed and exported, as the window's
// Open keeps every line; the command agrees with the analysis over the Open-loaded log, read from
// a file or a pipe, Windows-1251 or UTF-8.
TEST_F(LogCommandsTest, EveryLinePastTheValueSlotsIsAnalysedAndExported) {
  constexpr std::size_t kLines = 100'000 + 1'000;
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "UTF-8 after a byte order mark" : "Windows-1251");
    const fs::path file = dir / "long.txt";
    std::ofstream(file, std::ios::binary) << longDailyFile(kLines, marked);
    const auto errFile = dir / "err.txt";
    for (char kind : {'L', 'N', 'A'}) {
      const auto r = run("analyze " + file.string() + " --kind " + std::string(1, kind), errFile);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(readFile(errFile), "");  // no word of a limit
      EXPECT_EQ(r.out, analysisAfterOpen(file, kind)) << kind;
    }
    const auto trays = run("analyze " + file.string() + " --kind A").out;
    EXPECT_EQ(trays.substr(trays.rfind('\n', trays.size() - 2) + 1),
              "14.12.24  10:" + std::to_string(10 + (kLines - 1) % 50) + ":30    Включение\n");
    EXPECT_EQ(throughPipe(file, "analyze /dev/stdin --kind N"), analysisAfterOpen(file, 'N'));

    const auto opened = inc::readLogFile(file);
    std::string csv;
    inc::appendReadingsCsv(csv, opened->lines);
    const auto exported = run("export " + file.string(), errFile);
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(readFile(errFile), "");
    EXPECT_EQ(exported.out, csv);
    EXPECT_NE(exported.out.find("\r\n" + std::to_string(kLines - 1) + ",14.12.24,"), std::string::npos);
    const auto out = dir / "out.csv";
    EXPECT_EQ(run("export " + file.string() + " --output " + out.string()).status, 0);
    EXPECT_EQ(readFile(out), csv);
    EXPECT_EQ(throughPipe(file, "export /dev/stdin"), csv);
  }
}

struct BadCall {
  const char* args;
  const char* message;
};

TEST_F(LogCommandsTest, BadCallsExitTwoWithAClearMessage) {
  const auto file = logFile(kLog);
  const std::string f = file.string();
  const BadCall calls[] = {
      {"analyze /nonexistent/day.txt --kind L", "/nonexistent/day.txt"},
      {"analyze /nonexistent/day.txt --kind L", "Нет такого файла или каталога"},
      {"analyze /tmp --kind L", "Это каталог"},
      {"analyze --kind L", "name the log file"},
      {"analyze LOG", "--kind"},
      {"analyze LOG --kind X", "unknown kind 'X'"},
      {"analyze LOG --kind LH", "unknown kind 'LH'"},
      {"analyze LOG --kind", "--kind needs a value"},
      {"analyze LOG --kind L --json", "unknown option --json"},
      {"export /nonexistent/day.txt", "/nonexistent/day.txt"},
      {"export", "name the log file"},
      {"export LOG --output /nonexistent/dir/out.csv", "/nonexistent/dir/out.csv"},
      {"export LOG --output", "--output needs a value"},
      {"export LOG LOG", "only one log file"},
  };
  for (const auto& c : calls) {
    std::string args = c.args;
    for (std::size_t p; (p = args.find("LOG")) != std::string::npos;) args.replace(p, 3, f);
    const auto errFile = dir / "err.txt";
    const auto r = run(args, errFile);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(readFile(errFile).find(c.message), std::string::npos) << args << " said: " << readFile(errFile);
  }
}

}  // namespace
