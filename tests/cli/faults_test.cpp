// The commands against what an unattended box meets: a full stdout, a full disk, a FIFO nobody
// writes to, inputs larger than the memory the command may take. All with the real thing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cli_support.h"
#include "core/text/cp1251.h"

namespace {

namespace fs = std::filesystem;
using clitest::readFile;
using clitest::run;

// The exit status of a shell command line that starts with the program.
int runShell(const std::string& argsAndRedirections) {
  const int st = std::system((std::string(INCUBATOR_EXE) + " " + argsAndRedirections).c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string quoted(const fs::path& p) {
  std::string q = "'";
  q += p.string();
  q += '\'';
  return q;
}

const std::string kReadingLine =
    "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=_2__5___  14.12.24 10:15:30_Проветривание_Лотки";

class FaultsTest : public clitest::CliTest {
 protected:
  fs::path capture(int frames) {
    const fs::path p = dir / ("capture-" + std::to_string(frames) + ".bin");
    EXPECT_EQ(run("simulate --output " + quoted(p) + " --count " + std::to_string(frames)).status, 0);
    return p;
  }
  fs::path logFile(int lines) {
    const fs::path p = dir / ("log-" + std::to_string(lines) + ".txt");
    std::string text;
    for (int i = 0; i < lines; ++i) text += inc::utf8ToCp1251(kReadingLine) + "\r\n";
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path errFile() const { return dir / "err.txt"; }
};

TEST_F(FaultsTest, AFailedWriteToStdoutIsAnErrorForEveryCommand) {
  const auto cap = quoted(capture(200));
  const auto log = quoted(logFile(200));
  const std::string calls[] = {
      "replay " + cap,
      "replay " + cap + " --json --batch 64",
      "analyze " + log + " --kind N",
      "export " + log,
  };
  for (const auto& args : calls) {
    EXPECT_EQ(runShell(args + " >/dev/full 2>" + quoted(errFile())), 2) << args;
    EXPECT_NE(readFile(errFile()).find("standard output"), std::string::npos)
        << args << " said: " << readFile(errFile());
  }
}

// Writing beside the file and renaming must not replace a link or a device by a plain file.
TEST_F(FaultsTest, OutputFilesFollowLinksAndWriteDevicesInPlace) {
  const auto log = quoted(logFile(3));
  std::ofstream(dir / "real.csv") << "old\n";
  fs::create_symlink(dir / "real.csv", dir / "link.csv");
  fs::create_symlink("later.csv", dir / "dangling.csv");
  for (const char* name : {"link.csv", "dangling.csv"}) {
    EXPECT_EQ(runShell("export " + log + " --output " + quoted(dir / name)), 0) << name;
    EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
  }
  EXPECT_EQ(readFile(dir / "real.csv").rfind("line,date,time", 0), 0u);
  EXPECT_EQ(readFile(dir / "later.csv").rfind("line,date,time", 0), 0u);

  // stdout is a pipe here: written through, as any FIFO or device.
  const auto piped = run("simulate --output /dev/stdout --count 3");
  EXPECT_EQ(piped.status, 0);
  EXPECT_GT(piped.out.size(), 3 * 11u);
}

// A small tmpfs of its own: a disk that really fills up.
class FullDiskTest : public FaultsTest {
 protected:
  void SetUp() override {
    FaultsTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    disk = dir / "disk";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "this machine does not let the test mount a tmpfs: " << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(disk.c_str(), MNT_DETACH);
    FaultsTest::TearDown();
  }
  std::vector<std::string> filesOnDisk() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path disk;
  bool mounted = false;
};

TEST_F(FullDiskTest, OutputFilesAreWholeOrAbsent) {
  const auto bigLog = quoted(logFile(3000));  // about 250 KB of CSV
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"export " + bigLog + " --output " + quoted(disk / "out.csv"), "cannot write CSV file"},
      {"simulate --output " + quoted(disk / "cap.bin") + " --count 20000",
       "error while writing capture file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runShell(c.args + " 2>" + quoted(errFile())), 2) << c.args;
    EXPECT_NE(readFile(errFile()).find(c.message), std::string::npos) << readFile(errFile());
    EXPECT_NE(readFile(errFile()).find("На устройстве не осталось свободного места"), std::string::npos);
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{}) << c.args;
  }

  // A file that was there keeps its content; a small export that fits replaces it.
  std::ofstream(disk / "out.csv") << "earlier export\n";
  EXPECT_EQ(runShell("export " + bigLog + " --output " + quoted(disk / "out.csv") + " 2>/dev/null"), 2);
  EXPECT_EQ(readFile(disk / "out.csv"), "earlier export\n");
  EXPECT_EQ(runShell("export " + quoted(logFile(3)) + " --output " + quoted(disk / "out.csv")), 0);
  EXPECT_EQ(readFile(disk / "out.csv").rfind("line,date,time", 0), 0u);
  EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"out.csv"});
}

TEST_F(FullDiskTest, ReplayToAFullDiskIsAnError) {
  const auto cap = quoted(capture(2000));  // about 180 KB of reading lines
  EXPECT_EQ(runShell("replay " + cap + " >" + quoted(disk / "lines.txt") + " 2>" + quoted(errFile())), 2);
  EXPECT_NE(readFile(errFile()).find("cannot write the replay to standard output"), std::string::npos);
}

// Runs the program with an address-space limit, its stdin fed by `produce` through a pipe,
// stdout into `outFile`, stderr into `errFile`. Returns the wait status.
int runLimited(const std::vector<std::string>& args, rlim_t addressSpace,
               const std::function<void(int fd)>& produce, const fs::path& outFile, const fs::path& errFile) {
  int in[2];
  if (pipe(in) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{addressSpace, addressSpace};
    setrlimit(RLIMIT_AS, &limit);
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(INCUBATOR_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(INCUBATOR_EXE, argv.data());
    _exit(127);
  }
  close(in[0]);
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
  produce(in[1]);
  close(in[1]);
  std::signal(SIGPIPE, oldPipe);
  int st = 0;
  waitpid(pid, &st, 0);
  return st;
}

// Writes `text` over and over until `total` bytes went out or the reader left.
void repeat(int fd, const std::string& text, std::size_t total) {
  for (std::size_t sent = 0; sent < total;) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define INCUBATOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INCUBATOR_UNDER_ASAN 1
#endif
#endif

TEST_F(FaultsTest, InputsLargerThanTheMemoryLimitAreStreamed) {
#ifdef INCUBATOR_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit can be set";
#endif
  // The program with its libraries maps about 80 MB; 600 MB of input cannot be held in 256.
  constexpr rlim_t kLimit = 256u << 20;
  constexpr std::size_t kInput = 600u << 20;
  const auto out = dir / "out.txt";

  const std::string zeros(1 << 16, '\0');
  int st = runLimited(
      {"replay", "/dev/stdin", "--batch", "4096"}, kLimit, [&](int fd) { repeat(fd, zeros, kInput); }, out,
      errFile());
  ASSERT_TRUE(WIFEXITED(st)) << "replay died of signal " << WTERMSIG(st) << ": " << readFile(errFile());
  EXPECT_EQ(WEXITSTATUS(st), 0) << readFile(errFile());

  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += inc::utf8ToCp1251(kReadingLine) + "\r\n";
  // Every line is read: the heater that was on all along goes off in the very last one.
  const std::string last = "T1=37,5  T2=37,4  T3=25,1  HM=55  OUT=________  15.12.24 10:15:30\r\n";
  const auto feed = [&](int fd) {
    repeat(fd, lines, kInput);
    repeat(fd, last, last.size());
  };
  // The CSV of 600 MB of input would fill the disk: it goes to /dev/null.
  st = runLimited({"export", "/dev/stdin", "--output", "/dev/null"}, kLimit, feed, out, errFile());
  ASSERT_TRUE(WIFEXITED(st)) << "export died of signal " << WTERMSIG(st) << ": " << readFile(errFile());
  EXPECT_EQ(WEXITSTATUS(st), 0) << readFile(errFile());
  EXPECT_EQ(readFile(errFile()), "");

  st = runLimited({"analyze", "/dev/stdin", "--kind", "N"}, kLimit, feed, out, errFile());
  ASSERT_TRUE(WIFEXITED(st)) << "analyze died of signal " << WTERMSIG(st) << ": " << readFile(errFile());
  EXPECT_EQ(WEXITSTATUS(st), 0) << readFile(errFile());
  EXPECT_EQ(readFile(errFile()), "");  // no word of a limit
  const std::string text = readFile(out);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  EXPECT_NE(text.find("15.12.24  10:15:30    _Выключение"), std::string::npos) << text;
}

TEST_F(FaultsTest, ReplayOfAFifoSaysItWaitsForAWriter) {
  const auto cap = capture(50);
  const auto fifo = dir / "line.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const auto out = dir / "out.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    close(errPipe[1]);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    execl(INCUBATOR_EXE, INCUBATOR_EXE, "replay", fifo.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errPipe[1]);
  pollfd p{errPipe[0], POLLIN, 0};
  std::string said;
  while (said.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    char buf[256];
    const ssize_t n = read(errPipe[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_NE(said.find("waiting for a writer on the FIFO"), std::string::npos)
      << "after 5 s replay had said: '" << said << "'";

  // The writer comes: the capture goes through as from a file.
  std::ofstream(fifo, std::ios::binary) << readFile(cap);
  int st = 0;
  waitpid(pid, &st, 0);
  close(errPipe[0]);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  const std::string text = readFile(out);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);
}

}  // namespace
