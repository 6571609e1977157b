#include "posix/posix_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "base/failure.hpp"

namespace hiscat {

namespace {

using FileIdentity = PosixFileOpener::FileIdentity;

constexpr std::size_t BufferSize = std::size_t{64} * 1024;

[[noreturn]] void raiseSystemRefusal(int error) { raiseFailure(FailureNumber::FileNotFound, std::strerror(error)); }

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
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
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

}  // namespace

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
