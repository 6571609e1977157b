#pragma once
// Data files on the local file system.

#include <memory>
#include <string>

#include "data/byte_source.hpp"

namespace hiscat {

// Opens the name exactly as given. Only a regular file is read: a directory,
// a FIFO or a device is refused like a missing file, since a FIFO could wait
// for a writer forever and a device such as /dev/zero never ends. Every
// refusal raises File not found, and so does a read error, so that a file
// that cannot be read whole is never taken for a shorter one; the failure
// carries the system's reason ("No such file or directory") or "not a
// regular file".
class PosixFileOpener : public FileOpener {
 public:
  // With utf8Names, the name's codes are turned into the UTF-8 bytes of
  // their glyphs first: in a UTF-8 locale that is how the name was typed.
  explicit PosixFileOpener(bool utf8Names = false) : utf8Names_(utf8Names) {}
  std::unique_ptr<ByteSource> open(const std::string& name) override;
  // A regular file only; nullptr for any refusal, which open then reports.
  std::unique_ptr<FilePieces> openPieces(const std::string& name) override;
  std::string systemName(const std::string& name) const override;

 private:
  bool utf8Names_;
};

}  // namespace hiscat
