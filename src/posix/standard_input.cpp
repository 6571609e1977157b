#include "posix/standard_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/read_options.hpp"

namespace hiscat {

namespace {

constexpr std::size_t BlockSize = std::size_t{64} * 1024;
// The loader's longest line and its line end: the counted rows and the line
// that stopped them never need more than this a line.
constexpr std::size_t LongestLine = MaxTextLength + 2;

// The bytes a stream's second pass can need: the counted rows and the line
// that stopped them (and a header) never need more than the longest line
// each; never more than the memory the run may use. Nothing for one pass.
std::size_t keptLimitFor(const ReadOptions& reading) {
  if (!reading.readsTwice()) return 0;
  constexpr std::size_t Most = std::numeric_limits<std::size_t>::max();
  std::size_t lines = reading.rowLimit;
  if (lines != ReadOptions::AllRows) lines += reading.header ? 2 : 1;
  const std::size_t byLines = lines > Most / LongestLine ? Most : lines * LongestLine;
  return std::min(byLines, reading.memoryBudget);
}

// Bytes kept in pieces of a block each, so that keeping more never copies
// what is kept (a string that doubles would need half as much again at each
// growth).
class KeptBytes {
 public:
  std::size_t size() const { return size_; }
  void append(std::string_view bytes) {
    while (!bytes.empty()) {
      if (pieces_.empty() || pieces_.back().size() == BlockSize) {
        pieces_.emplace_back();
        pieces_.back().reserve(BlockSize);
      }
      const std::size_t room = std::min(BlockSize - pieces_.back().size(), bytes.size());
      pieces_.back().append(bytes.substr(0, room));
      bytes.remove_prefix(room);
      size_ += room;
    }
  }
  // The kept bytes from `from` on, to the end of the piece they lie in.
  std::string_view from(std::size_t from) const {
    const std::string& piece = pieces_[from / BlockSize];
    return std::string_view(piece).substr(from % BlockSize);
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t size_ = 0;
};

}  // namespace

// Every byte read from standard input so far, in order, without the NULs
// that reading drops anyway (only real data count against the limit); none
// when no second pass will come.
struct StandardInputOpener::Kept {
  int fd;
  bool keeps;  // a second pass will read what was read
  std::size_t keptLimit;
  ReadWait* wait = nullptr;
  bool waitable = false;  // known to be open for reading
  KeptBytes bytes;
  bool ended = false;
  std::unique_ptr<char[]> chunk;

  // Reads one more block and keeps its bytes but the NULs at the end of
  // bytes. The block as read, or empty at the end of input; it stays valid
  // until the next call.
  std::string_view readMore() {
    if (ended) return {};
    if (keeps && bytes.size() >= keptLimit) raiseFailure(FailureNumber::OutOfMemory);
    const std::size_t room = keeps ? std::min(BlockSize, keptLimit - bytes.size()) : BlockSize;
    // Read apart and appended: growing bytes by a whole block first would
    // zero-fill it on every read, however little a read brings.
    if (!chunk) chunk = std::make_unique_for_overwrite<char[]>(BlockSize);
    for (;;) {
      awaitData();
      const ssize_t got = ::read(fd, chunk.get(), room);
      if (got > 0) {
        const std::string_view block(chunk.get(), static_cast<std::size_t>(got));
        for (std::string_view rest = keeps ? block : std::string_view(); !rest.empty();) {
          const std::size_t nul = rest.find('\0');
          bytes.append(rest.substr(0, nul));
          if (nul == std::string_view::npos) break;
          const std::size_t next = rest.find_first_not_of('\0', nul);
          rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
        }
        return block;
      }
      const int error = errno;
      if (got < 0 && error == EINTR) continue;
      // Left non-blocking by whoever opened it: wait for the writer again.
      if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK)) continue;
      if (got == 0) {
        ended = true;
        return {};
      }
      // As for a file: the system's reason goes with the failure.
      raiseFailure(FailureNumber::FileNotFound, std::strerror(error));
    }
  }

  // Never in a read that only the data can end: the wait watches the keys too.
  void awaitData() {
    // A descriptor not open for reading never becomes readable: the read
    // itself says why it fails.
    if (!waitable) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) return;
      waitable = true;
    }
    if (wait != nullptr) {
      wait->untilReadable(fd);
      return;
    }
    pollfd in{fd, POLLIN, 0};
    while (::poll(&in, 1, -1) < 0 && errno == EINTR) {
    }
  }
};

namespace {

// One pass over standard input: the kept bytes first, then new ones, kept
// too when a second pass will come. A new block goes to the pass as it was
// read (NULs and all: a block of NULs alone is still a block), the same
// bytes to the reader as kept ones.
class KeptInput final : public ByteSource {
 public:
  explicit KeptInput(StandardInputOpener::Kept& kept) : kept_(kept) {}

  std::string_view nextBlock() override {
    if (position_ == kept_.bytes.size()) {
      const std::string_view fresh = kept_.readMore();
      position_ = kept_.bytes.size();
      return fresh;
    }
    const std::string_view block = kept_.bytes.from(position_);
    position_ += block.size();
    return block;
  }

 private:
  StandardInputOpener::Kept& kept_;
  std::size_t position_ = 0;
};

}  // namespace

bool dataFromStandardInput(const std::string& commandLineName, int inputFd) {
  return commandLineName == "-" && ::isatty(inputFd) == 0;
}

int openControllingTerminal() {
  int fd;
  do {
    fd = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

StandardInputOpener::StandardInputOpener(FileOpener& files, int inputFd, const ReadOptions& reading, ReadWait* wait)
    : files_(files),
      kept_(std::make_unique<Kept>(
          Kept{inputFd, reading.readsTwice(), keptLimitFor(reading), wait, false, {}, false, nullptr})) {}

StandardInputOpener::~StandardInputOpener() = default;

bool StandardInputOpener::keepsWhatIsRead(const std::string& name) const {
  return name == "-" ? kept_->keeps : files_.keepsWhatIsRead(name);
}

std::unique_ptr<ByteSource> StandardInputOpener::open(const std::string& name) {
  if (name != "-") return files_.open(name);
  return std::make_unique<KeptInput>(*kept_);
}

}  // namespace hiscat
