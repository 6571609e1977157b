#pragma once
// Data files whose reading stops for the break key: before each block the
// console looks for it, so that a file that takes long to read (a huge or
// endless one) can be broken off like any other step.

#include <memory>
#include <string>

#include "console/console.hpp"
#include "data/byte_source.hpp"

namespace hiscat {

class BreakCheckedFiles : public FileOpener {
 public:
  BreakCheckedFiles(FileOpener& files, Console& console) : files_(files), console_(console) {}
  std::unique_ptr<ByteSource> open(const std::string& name) override;
  // The pieces' threads never touch the console: the loader's own thread
  // looks for the break key while it waits for them.
  std::unique_ptr<FilePieces> openPieces(const std::string& name) override;
  bool readsOnce(const std::string& name) const override { return files_.readsOnce(name); }

 private:
  FileOpener& files_;
  Console& console_;
};

}  // namespace hiscat
