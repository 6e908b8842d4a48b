// `simulate --pty --count N` read by a real reader on its port: every byte it sends arrives
// before it closes the pseudo-terminal, run after run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli_support.h"

namespace {

using clitest::CliTest;
using clitest::readFile;
using clitest::run;

// Reads the port until the simulator closes its side (end of file or EIO). Gives up when
// nothing comes for 10 s.
std::string readUntilClosed(const std::string& port) {
  const int fd = ::open(port.c_str(), O_RDONLY | O_NOCTTY);
  EXPECT_GE(fd, 0) << port << ": " << std::strerror(errno);
  if (fd < 0) return {};
  std::string bytes;
  std::array<char, 4096> buf;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 10000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ADD_FAILURE() << "the simulator neither sent nor closed for 10 s";
      break;
    }
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the other side is closed
    bytes.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

TEST_F(CliTest, SimulatePtyDeliversEveryFrameBeforeClosing) {
  constexpr int kRuns = 20;
  constexpr int kFrames = 15;
  for (int runNo = 0; runNo < kRuns; ++runNo) {
    const std::string args =
        "simulate --interval 2 --count " + std::to_string(kFrames) + " --seed " + std::to_string(runNo + 1);
    // The same controller into a capture file: the bytes the port must deliver.
    const auto cap = dir / "expected.bin";
    ASSERT_EQ(run(args + " --output " + cap.string()).status, 0);
    const std::string expected = readFile(cap);

    FILE* sim = popen((std::string(INCUBATOR_EXE) + " " + args + " --pty").c_str(), "r");
    ASSERT_NE(sim, nullptr);
    std::array<char, 256> line{};
    ASSERT_NE(fgets(line.data(), line.size(), sim), nullptr);
    std::string port = line.data();
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    const std::string got = readUntilClosed(port);
    const int status = pclose(sim);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << runNo;
    ASSERT_EQ(got.size(), expected.size()) << "run " << runNo << ": bytes lost at the end";
    EXPECT_EQ(got, expected) << "run " << runNo;
  }
}

}  // namespace
