#pragma once
// Data files on the local file system.

#include <cstdint>
#include <memory>
#include <optional>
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
//
// The loader opens the file once for each pass. Every open of a name after
// its first compares the file found with the one found first (its device,
// inode, size and time of its last write): a file replaced or rewritten between
// the passes is refused with "the file changed while it was read", never
// read as data of neither version.
class PosixFileOpener : public FileOpener {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override;
  // A regular file only; nullptr for any refusal, which open then reports.
  std::unique_ptr<FilePieces> openPieces(const std::string& name) override;

  // Which file a name led to, and which version of it.
  struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t size;
    std::int64_t changedSeconds;
    std::int64_t changedNanoseconds;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };

 private:
  struct FirstOpen {
    std::string name;
    FileIdentity identity;
  };
  std::optional<FirstOpen> first_;
};

}  // namespace hiscat
