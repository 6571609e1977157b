#pragma once
// The name "-" on the command line: the data comes from standard input
// (a pipe, a file) and the keys from the controlling terminal.

#include <cstddef>
#include <memory>
#include <string>

#include "data/byte_source.hpp"
#include "data/read_options.hpp"

namespace hiscat {

// True when "-" names standard input: a command-line name "-" with
// standard input not a terminal.
bool dataFromStandardInput(const std::string& commandLineName, int inputFd = 0);

// The controlling terminal opened for reading keys, or -1 when the process
// has none (setsid, cron, CI).
int openControllingTerminal();

// How a read of standard input waits for its data: a pipe may stay silent
// for as long as its writer likes, and the keys must still act meanwhile.
class ReadWait {
 public:
  virtual ~ReadWait() = default;
  // Returns once the descriptor can be read; may end the run instead (the
  // break key).
  virtual void untilReadable(int fd) = 0;
};

// Gives standard input for "-" and leaves every other name to `files`.
// Standard input can be read only once. A table by columns is read in one
// pass: its bytes go straight through and none is kept. A stream is read
// twice (a counting pass, then a value pass): what the first pass read is
// kept and given again, and only what a pass needs beyond it is read. NULs
// are not kept, as reading drops them. The kept bytes are bounded by the
// lines the run reads as rows or a header times the longest line, and by
// the memory the run may use (reading.memoryBudget); past that the data is
// refused as too much to hold (Out of memory), so an endless producer is
// never read to its end.
class StandardInputOpener final : public FileOpener {
 public:
  // Without a wait, reads block until the data comes.
  StandardInputOpener(FileOpener& files, int inputFd = 0, const ReadOptions& reading = {}, ReadWait* wait = nullptr);
  ~StandardInputOpener() override;
  std::unique_ptr<ByteSource> open(const std::string& name) override;
  // Standard input is never read in pieces.
  std::unique_ptr<FilePieces> openPieces(const std::string& name) override {
    return name == "-" ? nullptr : files_.openPieces(name);
  }
  bool keepsWhatIsRead(const std::string& name) const override;

  struct Kept;

 private:
  FileOpener& files_;
  std::unique_ptr<Kept> kept_;
};

}  // namespace hiscat
