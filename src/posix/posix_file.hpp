#pragma once
// Data files on the local file system.

#include <memory>
#include <string>

#include "data/byte_source.hpp"

namespace hiscat {

// Opens the name exactly as given, byte for byte. Only a regular file is read: a directory,
// a FIFO or a device is refused like a missing file, since a FIFO could wait
// for a writer forever and a device such as /dev/zero never ends. Every
// refusal raises File not found, and so does a read error, so that a file
// that cannot be read whole is never taken for a shorter one; the failure
// carries the system's reason ("No such file or directory") or "not a
// regular file".
class PosixFileOpener : public FileOpener {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override;
};

}  // namespace hiscat
