#include "cli/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <ostream>

#include "core/text/paths.h"
#include "core/text/system_error.h"

namespace inc::cli {
namespace {

// How long a FIFO may stay silent before the command says that it is waiting.
constexpr int kQuietFifoMs = 500;

std::string fileError(const char* what, const std::string& path, int error) {
  return std::string(what) + " \"" + pathText(pathFromUtf8(path)) + "\". " + systemErrorText(error);
}

// Waits until the FIFO has data or a writer came and went. A read end opened without waiting
// reads as empty while no writer is there, so reading must not start before this.
void awaitFifoWriter(int fd, const std::string& path, std::ostream& err) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, kQuietFifoMs) != 0) return;
  err << "incubator: waiting for a writer on the FIFO '" << path << "'\n" << std::flush;
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::string& path, std::ostream& err, std::string& error) {
  path_ = path;
  fd_ = ::open(pathFromUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error = fileError("Не удаётся открыть файл", path, errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) awaitFifoWriter(fd_, path, err);
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

long long InputFile::read(std::span<char> buffer, std::string& error) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return n;
    if (errno != EINTR) break;
  }
  error = fileError("Ошибка чтения файла", path_, errno);
  return -1;
}

}  // namespace inc::cli

#include <array>

#include "core/log/log_reader.h"

namespace inc::cli {

std::optional<LogFileLines> readLogInput(const std::string& path, const char* usedFor, std::ostream& err,
                                         std::string& error) {
  InputFile in;
  if (!in.open(path, err, error)) return std::nullopt;
  LogLineCollector collector;
  std::array<char, 1 << 16> block;
  while (collector.wantsMore()) {
    const long long n = in.read(block, error);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    collector.feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
  }
  LogFileLines lines = collector.finish();
  if (collector.hasMoreLines())
    err << "incubator: warning: '" << path << "' has more than " << LogLineCollector::kMaxLines
        << " lines; only the first " << LogLineCollector::kMaxLines << " are " << usedFor << "\n";
  if (collector.cutLines() > 0)
    err << "incubator: warning: " << collector.cutLines() << " line(s) of '" << path << "' longer than "
        << LogLineCollector::kMaxLineBytes << " bytes (the first is line " << collector.firstCutLine() + 1
        << ") are " << usedFor << " up to that length\n";
  return lines;
}

}  // namespace inc::cli
