// A subcommand's arguments read against its table of options: what is taken, and the one
// message each kind of mistake gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/command_line.h"

namespace inc {
namespace {

// The initial -1 can't come from `--count`, whose lower bound is 1, so it shows that the option
// was not given.
struct Taken {
  std::string file;
  std::string name;
  long long count = -1;
  bool quiet = false;
};

// A command shaped like the log commands: one file, a named value, a number and a flag.
Status readLike(const std::vector<std::string>& args, Taken& t, bool withOperand) {
  // The handlers capture `t` by reference and write straight into the caller's object. The table
  // lives only for this call, so those references don't outlive their target.
  const OptionTable table{"cmd",
                          {{"--name", true,
                            [&t](const std::string& v) -> Status {
                              // A handler can refuse a value by returning a Failure, and its text
                              // reaches the caller unchanged as the error of `readOptions`.
                              if (v.empty()) return Failure{"cmd: --name needs a name"};
                              t.name = v;
                              return {};
                            }},
                           {"--count", true,
                            [&t](const std::string& v) -> Status {
                              const auto n = wholeNumberValue("--count", v, 1);
                              if (!n) return Failure{n.error()};
                              t.count = *n;
                              return {};
                            }},
                           flagOption("--quiet", t.quiet)},
                          withOperand ? oneOperand(t.file, "cmd", "log file") : nullptr};
  return readOptions(args, table);
}

TEST(OptionTable, TakesOptionsFlagsAndTheOneWordInAnyOrder) {
  Taken t;
  ASSERT_TRUE(readLike({"--quiet", "day.txt", "--count", "3", "--name", "-x"}, t, true));
  EXPECT_EQ(t.file, "day.txt");
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.name, "-x");  // a value is taken as it is, even one that looks like an option
  EXPECT_TRUE(t.quiet);

  Taken none;
  // No arguments at all is a success: the operand is optional here, and the fields keep their
  // initial values.
  ASSERT_TRUE(readLike({}, none, true));
  EXPECT_EQ(none.file, "");
  EXPECT_FALSE(none.quiet);
}

TEST(OptionTable, EachMistakeHasItsMessageAndTheFirstOneCounts) {
  struct Case {
    std::vector<std::string> args;
    bool withOperand;
    const char* message;
  };
  // Without an operand handler, stray words and unknown options alike are called "argument"; with
  // one, only words starting with a dash are refused as unknown, a lone "-" included. The last two
  // rows hold two mistakes each, and the earlier one must be reported.
  const Case cases[] = {
      {{"--count"}, true, "option --count needs a value"},
      {{"--count", "0"}, true, "--count takes a whole number of at least 1, not '0'"},
      {{"--count", "2x"}, true, "--count takes a whole number of at least 1, not '2x'"},
      {{"--name", ""}, true, "cmd: --name needs a name"},
      {{"a.txt", "b.txt"}, true, "cmd: only one log file, got 'b.txt' too"},
      {{"--json"}, true, "cmd: unknown option --json"},
      {{"-"}, true, "cmd: unknown option -"},
      {{"--json"}, false, "cmd: unknown argument --json"},
      {{"a.txt"}, false, "cmd: unknown argument a.txt"},
      {{"--wrong", "--count"}, true, "cmd: unknown option --wrong"},
      {{"--count", "x", "--wrong"}, true, "--count takes a whole number of at least 1, not 'x'"},
  };
  for (const Case& c : cases) {
    // A fresh target for each case, so a file name taken in one row can't make the next row's
    // operand look like a second file.
    Taken t;
    const Status read = readLike(c.args, t, c.withOperand);
    EXPECT_FALSE(read) << c.message;
    EXPECT_EQ(read.error(), c.message);
  }
}

// With a lower bound of 0 the message drops the "of at least" part, yet -1 is still refused.
TEST(OptionTable, WholeNumbersFromZeroSayNoBound) {
  EXPECT_EQ(*wholeNumberValue("--seed", "0", 0), 0);
  EXPECT_EQ(wholeNumberValue("--seed", "-1", 0).error(), "--seed takes a whole number, not '-1'");
  EXPECT_EQ(wholeNumberValue("--seed", "", 0).error(), "--seed takes a whole number, not ''");
}

}  // namespace
}  // namespace inc
