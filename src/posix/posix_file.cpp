#include "posix/posix_file.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/failure.hpp"

namespace hiscat {

namespace {

using FileIdentity = PosixFileOpener::FileIdentity;

constexpr std::size_t BufferSize = std::size_t{64} * 1024;

[[noreturn]] void raiseSystemRefusal(int error) { raiseFailure(FailureNumber::FileNotFound, std::strerror(error)); }

// Which file, and which version of it: a write changes its size or time.
FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

class PosixFile final : public ByteSource {
 public:
  // Not zero-filled: read() writes what is used.
  PosixFile() : buffer_(std::make_unique_for_overwrite<char[]>(BufferSize)) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Opens and checks the file; the descriptor is owned from the moment it
  // exists, so a refusal never leaks it. Tells which file it found.
  FileIdentity openRegular(const std::string& name) {
    do {
      // O_NONBLOCK keeps the open itself from waiting (a FIFO without a
      // writer); it has no effect on reading a regular file.
      fd_ = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) raiseSystemRefusal(errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) raiseSystemRefusal(errno);
    if (!S_ISREG(status.st_mode)) raiseFailure(FailureNumber::FileNotFound, "not a regular file");
    return identityOf(status);
  }

  std::string_view nextBlock() override {
    if (ended_) return {};
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.get(), BufferSize);
      if (got > 0) return {buffer_.get(), static_cast<std::size_t>(got)};
      if (got == 0) {
        ended_ = true;
        return {};
      }
      if (errno != EINTR) raiseSystemRefusal(errno);
    }
  }

 private:
  std::unique_ptr<char[]> buffer_;
  int fd_ = -1;
  bool ended_ = false;
};

// A stretch of a file read with pread, which moves no shared offset, so
// that the stretches of one descriptor are read on several threads at once.
class FileStretch final : public ByteSource {
 public:
  FileStretch(int fd, std::uint64_t begin, std::uint64_t end)
      : buffer_(std::make_unique_for_overwrite<char[]>(BufferSize)), fd_(fd), at_(begin), end_(end) {}

  std::string_view nextBlock() override {
    while (at_ < end_) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(BufferSize, end_ - at_));
      const ssize_t got = ::pread(fd_, buffer_.get(), want, static_cast<off_t>(at_));
      if (got > 0) {
        at_ += static_cast<std::uint64_t>(got);
        return {buffer_.get(), static_cast<std::size_t>(got)};
      }
      if (got == 0) break;  // the file shrank
      if (errno != EINTR) raiseSystemRefusal(errno);
    }
    at_ = end_;
    return {};
  }

 private:
  std::unique_ptr<char[]> buffer_;
  int fd_;
  std::uint64_t at_;
  std::uint64_t end_;
};

class PosixFilePieces final : public FilePieces {
 public:
  PosixFilePieces(int fd, const struct stat& status)
      : fd_(fd), size_(static_cast<std::uint64_t>(status.st_size)), identity_(identityOf(status)) {}
  ~PosixFilePieces() override { ::close(fd_); }
  PosixFilePieces(const PosixFilePieces&) = delete;
  PosixFilePieces& operator=(const PosixFilePieces&) = delete;

  std::uint64_t size() const override { return size_; }
  // Those the process is allowed (taskset, a container's share), not all
  // the machine has.
  unsigned processors() const override {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  std::unique_ptr<ByteSource> piece(std::uint64_t begin, std::uint64_t end) override {
    return std::make_unique<FileStretch>(fd_, begin, end);
  }
  bool unchanged() const override {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 && identityOf(status) == identity_;
  }

 private:
  int fd_;
  std::uint64_t size_;
  FileIdentity identity_;
};

}  // namespace

std::unique_ptr<FilePieces> PosixFileOpener::openPieces(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFilePieces>(fd, status);
}

std::unique_ptr<ByteSource> PosixFileOpener::open(const std::string& name) {
  // The system cannot be given a name holding a NUL; cutting it there would
  // open a different file.
  if (name.empty()) raiseSystemRefusal(ENOENT);
  if (name.find('\0') != std::string::npos) raiseFailure(FailureNumber::FileNotFound, "the name holds a NUL byte");
  auto file = std::make_unique<PosixFile>();
  const FileIdentity found = file->openRegular(name);
  // The passes must read one version of the file: each open of the name
  // after the first must find the file the first found, unchanged.
  if (first_ && first_->name == name) {
    if (found != first_->identity) raiseFailure(FailureNumber::FileNotFound, "the file changed while it was read");
  } else {
    first_ = FirstOpen{name, found};
  }
  return file;
}

}  // namespace hiscat
