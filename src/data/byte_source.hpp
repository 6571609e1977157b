#pragma once
// Sequential reading of a named file in blocks, so that the loader never
// touches a descriptor itself. The POSIX opener lives in posix/posix_file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hiscat {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next bytes of the file, in order: a non-empty block, or an empty
  // view at the physical end (and at every call after it). The view stays
  // valid until the next call or until the source is destroyed.
  virtual std::string_view nextBlock() = 0;
};

// A regular file read in pieces, each on a thread of its own.
class FilePieces {
 public:
  virtual ~FilePieces() = default;
  virtual std::uint64_t size() const = 0;
  // The processors this process may run on: the threads worth starting.
  virtual unsigned processors() const = 0;
  // The bytes [begin, end) of the file in blocks, for one thread; the file's
  // end may come sooner if it shrank. Raises File not found on a read error.
  virtual std::unique_ptr<ByteSource> piece(std::uint64_t begin, std::uint64_t end) = 0;
  // Called often on the loader's own thread while the pieces are read, where
  // the break key and the ending signals act (by raising).
  virtual void whileWaiting() {}
  // Whether the file is still the version opened: pieces read from a file
  // written meanwhile hold no one version of it.
  virtual bool unchanged() const { return true; }
};

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens the file for reading; raises File not found on any refusal.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
  // The same file to be read in pieces, or nullptr where it cannot be (not
  // a regular file, standard input): it is then read by open alone.
  virtual std::unique_ptr<FilePieces> openPieces(const std::string& /*name*/) { return nullptr; }
  // Whether the name can be read only once (standard input): its passes
  // then go together over one opening.
  virtual bool readsOnce(const std::string& /*name*/) const { return false; }
};

}  // namespace hiscat
