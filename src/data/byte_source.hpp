#pragma once
// Sequential byte reading of a named file, so that the loader never touches
// a descriptor itself. The POSIX opener lives in posix_file.

#include <memory>
#include <string>

namespace hiscat {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, 0..255, or -1 at the physical end.
  virtual int next() = 0;
};

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens the file for reading; raises File not found on any refusal.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
};

}  // namespace hiscat
