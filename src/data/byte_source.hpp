#pragma once
// Sequential reading of a named file in blocks, so that the loader never
// touches a descriptor itself. The POSIX opener lives in posix/posix_file.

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

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens the file for reading; raises File not found on any refusal.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
  // Whether the opener keeps every byte a first pass over the name reads,
  // for a second (standard input): those bytes then take memory as rows do.
  virtual bool keepsWhatIsRead(const std::string& /*name*/) const { return false; }
};

}  // namespace hiscat
