#include "cli/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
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
  if (S_ISREG(st.st_mode)) start_ = lseek(fd_, 0, SEEK_CUR);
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

bool InputFile::rewind() { return start_ >= 0 && lseek(fd_, start_, SEEK_SET) == start_; }

namespace {

using Block = std::array<char, 1 << 16>;
// The next bytes of the file: their count, 0 at the end, -1 with the error.
using ReadBlock = std::function<long long(std::span<char>, std::string&)>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

// Feeds every block to `take` until the end of the file or until `take` says false.
bool readBlocks(const ReadBlock& read, Block& block, const std::function<bool(std::string_view)>& take,
                std::string& error) {
  for (;;) {
    const long long n = read(block, error);
    if (n < 0) return false;
    if (n == 0 || !take(std::string_view(block.data(), static_cast<std::size_t>(n)))) return true;
  }
}

// The first pass over a file that began with the byte order mark (`head`, already read and
// judged): the rest of it is judged too. A regular file is then read again from its start; any
// other is copied into `spool` on the way, and read again from there.
bool judgeEncoding(InputFile& in, Block& block, LogEncodingCheck& check, TemporaryFile& spool,
                   std::string_view head, std::string& error) {
  const ReadBlock fromFile = [&in](std::span<char> b, std::string& e) { return in.read(b, e); };
  if (in.canRewind()) {
    const auto judge = [&](std::string_view bytes) {
      check.feed(bytes);
      return !check.settled();
    };
    if (!readBlocks(fromFile, block, judge, error)) return false;
    if (in.rewind()) return true;
    error = "cannot read the log file again from its start: " + systemErrorText(errno);
    return false;
  }
  spool.reset(std::tmpfile());
  bool kept = spool != nullptr;
  const auto keep = [&](std::string_view bytes) {
    check.feed(bytes);
    kept = kept && std::fwrite(bytes.data(), 1, bytes.size(), spool.get()) == bytes.size();
    return kept;
  };
  if (kept && (!keep(head) || !readBlocks(fromFile, block, keep, error))) {
    if (!error.empty()) return false;
  }
  if (kept) kept = std::fflush(spool.get()) == 0 && std::fseek(spool.get(), 0, SEEK_SET) == 0;
  if (!kept) error = "cannot keep a log read from a pipe in a temporary file: " + systemErrorText(errno);
  return kept;
}

}  // namespace

bool forEachLogLine(const std::string& path, std::ostream& err, const LogLineSplitter::Each& each,
                    std::string& error) {
  InputFile in;
  if (!in.open(path, err, error)) return false;
  Block block;
  // The first bytes tell whether the encoding must be judged before the first line.
  std::string head;
  LogEncodingCheck check;
  while (head.size() < kLogByteOrderMark.size()) {
    const long long n = in.read(block, error);
    if (n < 0) return false;
    if (n == 0) break;
    head.append(block.data(), static_cast<std::size_t>(n));
  }
  check.feed(head);
  ReadBlock read = [&in](std::span<char> b, std::string& e) { return in.read(b, e); };
  TemporaryFile spool;
  bool fromStart = false;  // the reading begins again at the file's first byte
  if (check.marked()) {
    if (!judgeEncoding(in, block, check, spool, head, error)) return false;
    fromStart = true;
    if (spool)
      read = [&spool](std::span<char> b, std::string& e) -> long long {
        const std::size_t n = std::fread(b.data(), 1, b.size(), spool.get());
        if (n == 0 && std::ferror(spool.get())) {
          e = "cannot read back the temporary copy of the log";
          return -1;
        }
        return static_cast<long long>(n);
      };
  }
  LogLineSplitter lines(check.utf8(), each);
  const bool going = fromStart || lines.feed(head);
  if (going && !readBlocks(
                   read, block, [&](std::string_view bytes) { return lines.feed(bytes); }, error))
    return false;
  if (!lines.stoppedAtLongLine()) lines.finish();
  if (lines.stoppedAtLongLine()) {
    error = "line " + std::to_string(lines.lineCount() + 1) + " of '" + path + "' is longer than " +
            std::to_string(LogLineSplitter::kMaxLineBytes >> 20) + " MiB: no log holds such a line";
    return false;
  }
  return true;
}

}  // namespace inc::cli
