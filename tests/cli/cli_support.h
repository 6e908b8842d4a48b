#pragma once
// Running the real executable from the command-line tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace clitest {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
};

// Runs the program with the arguments; stderr goes to `errFile` when given.
inline Result run(const std::string& args, const fs::path& errFile = {}) {
  std::string cmd = std::string(INCUBATOR_EXE) + " " + args;
  cmd += errFile.empty() ? " 2>/dev/null" : " 2>" + errFile.string();
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

inline std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Suite, test name and process: tests run side by side under ctest -j, and two checkouts
    // may run their suites at the same time.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("incubator-cli-" + std::string(info->test_suite_name()) + "-" +
                                       info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace clitest
