// The window's LOGFILE on the command line, beside the commands and options it must not disturb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/command_line.h"

namespace inc {
namespace {

Result<CommandLine> parse(std::vector<std::string> words) {
  words.insert(words.begin(), "incubator");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct Line {
  const char* name;
  std::vector<std::string> words;
  const char* logFile;  // nullptr: none
  const char* command;
  bool demo;
};

TEST(CommandLineLogFile, TheWindowTakesOneLogFileAndTheCommandsKeepTheirWords) {
  const Line lines[] = {
      {"plain name", {"2026-12-15.txt"}, "2026-12-15.txt", "", false},
      {"desktop's absolute path", {"/home/op/log/2026-12-15.txt"}, "/home/op/log/2026-12-15.txt", "", false},
      {"relative path without extension", {"log/today"}, "log/today", "", false},
      {"options around it", {"--demo", "a.txt", "--data-dir", "/tmp/d"}, "a.txt", "", true},
      {"no file", {"--demo"}, nullptr, "", true},
      {"command", {"monitor", "--port", "/dev/ttyUSB0"}, nullptr, "monitor", false},
      {"command's file stays its argument",
       {"analyze", "2026-12-15.txt", "--kind", "L"},
       nullptr,
       "analyze",
       false},
      {"export with output", {"export", "a.txt", "--output", "b.csv"}, nullptr, "export", false},
      {"unknown word stays a command", {"frobnicate"}, nullptr, "frobnicate", false},
  };
  for (const Line& l : lines) {
    const auto cl = parse(l.words);
    ASSERT_TRUE(cl) << l.name << ": " << cl.error();
    EXPECT_EQ(cl->logFile.has_value(), l.logFile != nullptr) << l.name;
    if (l.logFile != nullptr && cl->logFile) {
      EXPECT_EQ(*cl->logFile, l.logFile) << l.name;
    }
    EXPECT_EQ(cl->command, l.command) << l.name;
    EXPECT_EQ(cl->demo, l.demo) << l.name;
  }
  const auto withData = parse({"--data-dir", "/srv/inc", "x.txt"});
  ASSERT_TRUE(withData);
  EXPECT_EQ(withData->global.dataDir, std::optional<std::string>("/srv/inc"));  // a value, not the file
  EXPECT_EQ(withData->logFile, std::optional<std::string>("x.txt"));
  EXPECT_TRUE(withData->args.empty());
}

TEST(CommandLineLogFile, TwoFilesOrAFileBeforeACommandAreRefused) {
  struct Bad {
    std::vector<std::string> words;
    const char* message;
  };
  const Bad bad[] = {
      {{"a.txt", "b.txt"}, "one log file at a time"},
      {{"a.txt", "replay", "c.bin"}, "opened by the window, not by replay"},
  };
  for (const Bad& b : bad) {
    const auto cl = parse(b.words);
    ASSERT_FALSE(cl) << b.words[0];
    EXPECT_NE(cl.error().find(b.message), std::string::npos) << cl.error();
  }
}

}  // namespace
}  // namespace inc
