#pragma once
// The name "-" on the command line: the data comes from standard input
// (a pipe, a file) and the keys from the controlling terminal.

#include <cstddef>
#include <memory>
#include <string>

#include "data/byte_source.hpp"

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
// Standard input can be read only once, so its bytes go straight through
// and none is kept: each source opened over it reads on from where the
// last stopped. The loader's passes go together over one opening.
class StandardInputOpener final : public FileOpener {
 public:
  // Without a wait, reads block until the data comes.
  StandardInputOpener(FileOpener& files, int inputFd = 0, ReadWait* wait = nullptr);
  ~StandardInputOpener() override;
  std::unique_ptr<ByteSource> open(const std::string& name) override;
  // Standard input is never read in pieces.
  std::unique_ptr<FilePieces> openPieces(const std::string& name) override {
    return name == "-" ? nullptr : files_.openPieces(name);
  }
  bool readsOnce(const std::string& name) const override;

  struct Kept;

 private:
  FileOpener& files_;
  std::unique_ptr<Kept> kept_;
};

}  // namespace hiscat
