#include "posix/standard_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "data/read_options.hpp"

namespace hiscat {

namespace {

constexpr std::size_t BlockSize = std::size_t{64} * 1024;

}  // namespace

// Standard input as read so far: one opening, read on by every source
// opened over it.
struct StandardInputOpener::Kept {
  int fd;
  ReadWait* wait = nullptr;
  bool waitable = false;  // known to be open for reading
  bool ended = false;
  std::unique_ptr<char[]> chunk;

  // Reads one more block: the block as read, or empty at the end of input;
  // it stays valid until the next call.
  std::string_view readMore() {
    if (ended) return {};
    if (!chunk) chunk = std::make_unique_for_overwrite<char[]>(BlockSize);
    for (;;) {
      awaitData();
      const ssize_t got = ::read(fd, chunk.get(), BlockSize);
      if (got > 0) return std::string_view(chunk.get(), static_cast<std::size_t>(got));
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

// Standard input read on from where the last source over it stopped.
class InputReadOn final : public ByteSource {
 public:
  explicit InputReadOn(StandardInputOpener::Kept& input) : input_(input) {}
  std::string_view nextBlock() override { return input_.readMore(); }

 private:
  StandardInputOpener::Kept& input_;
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

StandardInputOpener::StandardInputOpener(FileOpener& files, int inputFd, ReadWait* wait)
    : files_(files), kept_(std::make_unique<Kept>(Kept{inputFd, wait, false, false, nullptr})) {}

StandardInputOpener::~StandardInputOpener() = default;

bool StandardInputOpener::readsOnce(const std::string& name) const { return name == "-" || files_.readsOnce(name); }

std::unique_ptr<ByteSource> StandardInputOpener::open(const std::string& name) {
  if (name != "-") return files_.open(name);
  return std::make_unique<InputReadOn>(*kept_);
}

}  // namespace hiscat
