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

Status InputFile::open(const std::string& path, std::ostream& err) {
  path_ = path;
  fd_ = ::open(pathFromUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    return Failure{fileErrorText("Не удаётся открыть файл", pathFromUtf8(path), error)};
  }
  struct stat st {};
  if (fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) awaitFifoWriter(fd_, path, err);
  if (S_ISREG(st.st_mode)) start_ = lseek(fd_, 0, SEEK_CUR);
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return {};
}

Result<std::size_t> InputFile::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) break;
  }
  const int error = errno;
  return Failure{fileErrorText("Ошибка чтения файла", pathFromUtf8(path_), error)};
}

bool InputFile::rewind() { return start_ >= 0 && lseek(fd_, start_, SEEK_SET) == start_; }

namespace {

using Block = std::array<char, 1 << 16>;
// The next bytes of the file: their count, 0 at the end.
using ReadBlock = std::function<Result<std::size_t>(std::span<char>)>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

// Feeds every block to `take` until the end of the file or until `take` says false.
Status readBlocks(const ReadBlock& read, Block& block, const std::function<bool(std::string_view)>& take) {
  for (;;) {
    const Result<std::size_t> n = read(block);
    if (!n) return Failure{n.error()};
    if (*n == 0 || !take(std::string_view(block.data(), *n))) return {};
  }
}

// The first pass over a file that began with the byte order mark (`head`, already read and
// judged): the rest of it is judged too. A regular file is then read again from its start; any
// other is copied into `spool` on the way, and read again from there.
Status judgeEncoding(InputFile& in, Block& block, LogEncodingCheck& check, TemporaryFile& spool,
                     std::string_view head) {
  const ReadBlock fromFile = [&in](std::span<char> b) { return in.read(b); };
  if (in.canRewind()) {
    const auto judge = [&](std::string_view bytes) {
      check.feed(bytes);
      return !check.settled();
    };
    if (Status judged = readBlocks(fromFile, block, judge); !judged) return judged;
    if (in.rewind()) return {};
    return Failure{"cannot read the log file again from its start: " + systemErrorText(errno)};
  }
  spool.reset(std::tmpfile());
  bool kept = spool != nullptr;
  const auto keep = [&](std::string_view bytes) {
    check.feed(bytes);
    kept = kept && std::fwrite(bytes.data(), 1, bytes.size(), spool.get()) == bytes.size();
    return kept;
  };
  // A copy that fails ends the copying, not the reading: told below.
  if (kept && keep(head)) {
    if (Status copied = readBlocks(fromFile, block, keep); !copied) return copied;
  }
  if (kept) kept = std::fflush(spool.get()) == 0 && std::fseek(spool.get(), 0, SEEK_SET) == 0;
  if (!kept)
    return Failure{"cannot keep a log read from a pipe in a temporary file: " + systemErrorText(errno)};
  return {};
}

}  // namespace

Status forEachLogLine(const std::string& path, std::ostream& err, const LogLineSplitter::Each& each) {
  InputFile in;
  if (Status opened = in.open(path, err); !opened) return opened;
  Block block;
  // The first bytes tell whether the encoding must be judged before the first line.
  std::string head;
  LogEncodingCheck check;
  while (head.size() < kLogByteOrderMark.size()) {
    const Result<std::size_t> n = in.read(block);
    if (!n) return Failure{n.error()};
    if (*n == 0) break;
    head.append(block.data(), *n);
  }
  check.feed(head);
  ReadBlock read = [&in](std::span<char> b) { return in.read(b); };
  TemporaryFile spool;
  bool fromStart = false;  // the reading begins again at the file's first byte
  if (check.marked()) {
    if (Status judged = judgeEncoding(in, block, check, spool, head); !judged) return judged;
    fromStart = true;
    if (spool)
      read = [&spool](std::span<char> b) -> Result<std::size_t> {
        const std::size_t n = std::fread(b.data(), 1, b.size(), spool.get());
        if (n == 0 && std::ferror(spool.get()))
          return Failure{"cannot read back the temporary copy of the log"};
        return n;
      };
  }
  LogLineSplitter lines(check.utf8(), each);
  const bool going = fromStart || lines.feed(head);
  if (going) {
    Status fed = readBlocks(read, block, [&](std::string_view bytes) { return lines.feed(bytes); });
    if (!fed) return fed;
  }
  if (!lines.stoppedAtLongLine()) lines.finish();
  if (lines.stoppedAtLongLine())
    return Failure{"line " + std::to_string(lines.lineCount() + 1) + " of '" + path + "' is longer than " +
                   std::to_string(LogLineSplitter::kMaxLineBytes >> 20) + " MiB: no log holds such a line"};
  return {};
}

}  // namespace inc::cli
