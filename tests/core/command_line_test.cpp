// The window's LOGFILE on the command line, beside the commands and options it must not disturb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/command_line.h"

namespace inc {
namespace {

// Checks how parseCommandLine sorts words into global options, a log file for the window, a
// command and that command's arguments. The tests go through parse(), which puts a program name in
// front so that a test's own words start at argv[1]. The argv pointers reach into the words
// vector, so the name is inserted before they are collected, and the vector dies on return, so the
// result has to hold its own strings. Accepted lines are compared field by field, refused ones by
// their error text.
Result<CommandLine> parse(std::vector<std::string> words) {
  words.insert(words.begin(), "incubator");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  // argc is the only end mark here: argv carries no closing null pointer.
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// One accepted command line and what must come out of it. An empty command means that no command
// word was found, so the line is for the window.
struct Line {
  const char* name;
  std::vector<std::string> words;
  const char* logFile;  // nullptr: none
  const char* command;
  bool demo;
};

TEST(CommandLineLogFile, TheWindowTakesOneLogFileAndTheCommandsKeepTheirWords) {
  // In the fourth row /tmp/d goes to --data-dir as its value, which leaves a.txt as the one file
  // although it stands between options. The slash in log/today is enough to make it a file without
  // an extension, while frobnicate, with neither slash nor dot, lands in command.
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
    // The checks below dereference the result, so a refused line has to end the test here.
    ASSERT_TRUE(cl) << l.name << ": " << cl.error();
    // Presence is compared first. The guard that follows then only protects the dereference, since
    // a mismatch has already been reported.
    EXPECT_EQ(cl->logFile.has_value(), l.logFile != nullptr) << l.name;
    if (l.logFile != nullptr && cl->logFile) {
      EXPECT_EQ(*cl->logFile, l.logFile) << l.name;
    }
    EXPECT_EQ(cl->command, l.command) << l.name;
    EXPECT_EQ(cl->demo, l.demo) << l.name;
  }
  // The directory looks like a log file path too, so it must be used up as the option's value
  // before bare words are judged. Without a command nothing is left for args.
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
  // In the second row a.txt has already been taken as the window's file when replay turns up, and
  // the two cannot go together.
  const Bad bad[] = {
      {{"a.txt", "b.txt"}, "one log file at a time"},
      {{"a.txt", "replay", "c.bin"}, "opened by the window, not by replay"},
  };
  for (const Bad& b : bad) {
    const auto cl = parse(b.words);
    ASSERT_FALSE(cl) << b.words[0];
    // Only a part of the message is looked for. The full wording is pinned by the table of
    // mistakes further down.
    EXPECT_NE(cl.error().find(b.message), std::string::npos) << cl.error();
  }
}

// The global options are read wherever they stand, before the command or after it; the
// window's own flags and any other word after a command are the command's.
TEST(CommandLineGlobalOptions, TakenBeforeAndAfterTheCommand) {
  // Each word is an option or the value of one, so the command stays empty. The lone "." must go
  // to --decimal and not count as a file name.
  const auto window = parse({"--decimal", ".", "-h", "--version", "--http", "8080", "--mqtt", "broker:1884"});
  ASSERT_TRUE(window) << window.error();
  EXPECT_EQ(window->global.decimal, '.');
  EXPECT_TRUE(window->global.decimalGiven);
  EXPECT_TRUE(window->help);
  EXPECT_TRUE(window->version);
  EXPECT_EQ(window->global.http, std::optional<std::string>("8080"));
  EXPECT_EQ(window->global.mqtt, std::optional<std::string>("broker:1884"));
  EXPECT_EQ(window->command, "");

  // Twelve words go in. The command takes one and the two global options take four with their
  // values, so seven remain for args in their old order, the empty word among them.
  const auto after = parse({"monitor", "--port", "p", "--data-dir", "/srv/d", "--help", "--demo", "-z",
                            "x.txt", "", "--decimal", ","});
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after->command, "monitor");
  EXPECT_EQ(after->global.dataDir, std::optional<std::string>("/srv/d"));
  EXPECT_EQ(after->global.decimal, ',');
  EXPECT_TRUE(after->global.decimalGiven);
  EXPECT_EQ(after->args, (std::vector<std::string>{"--port", "p", "--help", "--demo", "-z", "x.txt", ""}));
  EXPECT_FALSE(after->help || after->demo || after->logFile);

  // A value is taken as it stands, even one that looks like an option.
  const auto value = parse({"--data-dir", "--help"});
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(value->global.dataDir, std::optional<std::string>("--help"));
  EXPECT_FALSE(value->help);
}

// One refused command line. The message is the whole error text, so a changed wording in the
// parser has to be changed here as well.
struct GlobalMistake {
  const char* name;
  std::vector<std::string> words;
  const char* message;
};

TEST(CommandLineGlobalOptions, EachMistakeHasItsMessageAndTheFirstOneCounts) {
  // Port 0 is refused for --mqtt but lies inside the range named for --http, and "8O80" holds the
  // letter O. The rows with two mistakes fix the order: "--bogus --data-dir" reports the unknown
  // option, not the missing value after it. An option such as --batch is refused before its
  // command, because no command has claimed it yet.
  const GlobalMistake mistakes[] = {
      {"data dir without value", {"--data-dir"}, "option --data-dir needs a value"},
      {"decimal without value", {"--decimal"}, "option --decimal needs a value"},
      {"mqtt without value", {"--mqtt"}, "option --mqtt needs a value"},
      {"http without value", {"--http"}, "option --http needs a value"},
      {"value missing after the command",
       {"replay", "x.bin", "--data-dir"},
       "option --data-dir needs a value"},
      {"decimal neither comma nor point", {"--decimal", ";"}, "--decimal takes ',' or '.', not ';'"},
      {"decimal of two marks", {"--decimal", ",."}, "--decimal takes ',' or '.', not ',.'"},
      {"mqtt without host", {"--mqtt", ":1883"}, "--mqtt takes HOST[:PORT], not ':1883'"},
      {"mqtt port zero",
       {"--mqtt", "broker:0"},
       "--mqtt: the port must be a number from 1 to 65535, not '0'"},
      {"http port with a letter",
       {"--http", "8O80"},
       "--http takes [ADDR:]PORT: '8O80' is no [ADDR:]PORT (a port from 0 to 65535)"},
      {"unknown option", {"--bogus"}, "unknown option --bogus"},
      {"lone dash", {"-"}, "unknown option -"},
      {"empty word", {""}, "unknown option "},
      {"command's option before the command", {"--batch", "2", "replay"}, "unknown option --batch"},
      {"first mistake counts", {"--bogus", "--data-dir"}, "unknown option --bogus"},
      {"bad value before unknown option",
       {"--decimal", "x", "--bogus"},
       "--decimal takes ',' or '.', not 'x'"},
      {"two log files", {"a.txt", "b.txt"}, "one log file at a time: a.txt and b.txt"},
      {"log file before a command",
       {"a.txt", "replay", "c.bin"},
       "a log file is opened by the window, not by replay: a.txt"},
      {"mqtt for a log command",
       {"--mqtt", "broker", "replay", "x.bin"},
       "--mqtt is for the window and monitor, not replay"},
      {"http for a log command",
       {"export", "x.txt", "--http", "8080"},
       "--http is for the window and monitor, not export"},
  };
  for (const GlobalMistake& m : mistakes) {
    const auto cl = parse(m.words);
    ASSERT_FALSE(cl) << m.name;
    EXPECT_EQ(cl.error(), m.message) << m.name;
  }
}

}  // namespace
}  // namespace inc
