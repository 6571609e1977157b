// A write to standard output that fails is a failed run, told in one line
// with status 2, however standard output is buffered or its reader left.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {
namespace {

// Runs a bash command on the terminal; $0 is the program. The preloaded
// buffering library of stdbuf need not come first for the sanitizers.
PtySession shellSession(const TempDir& dir, const std::string& command) {
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"-c", command, HISCAT_BINARY};
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment = {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
  return PtySession(options);
}

TEST(VersionWriteError, IsToldWhateverTheBuffering) {
  TempDir dir;
  for (const std::string buffering : {"", "stdbuf -oL ", "stdbuf -o0 ", "stdbuf -o4096 "}) {
    SCOPED_TRACE(buffering);
    PtySession session = shellSession(dir, buffering + "\"$0\" --version > /dev/full");
    expectCleanEnd(session, 2);
    EXPECT_EQ(session.errorOutput(), "hiscat: standard output: No space left on device\n");
  }
}

// Standard output a pipe whose reader is gone, with SIGPIPE ignored (as
// some services and CI runners start their jobs): every write fails with
// EPIPE, and the run ends at the first, with its line and status 2.
TEST(BrokenPipe, WithSigpipeIgnoredIsStatus2WithOneLine) {
  TempDir dir;
  const std::string visitors = std::string(HISCAT_EXAMPLES_DIR) + "/visitors.txt";
  // The FIFO is held open for reading only until its writer is open. The
  // keys' printf may itself meet a pipe whose reader ended: its complaint
  // is not the program's.
  const std::string readerGone = "mkfifo out; exec 3<>out 4>out; exec 3<&-; trap '' PIPE; ";
  for (const std::string& run :
       {"exec \"$0\" -p h " + visitors + " >&4", "printf '\\r2\\r' 2>/dev/null | \"$0\" " + visitors + " >&4",
        std::string("seq 100 | \"$0\" -p h - >&4"), std::string("\"$0\" --version >&4")}) {
    SCOPED_TRACE(run);
    fs::remove(dir.path() / "out");
    SessionOptions options = hiscat(dir, {});
    options.program = "/bin/bash";
    options.args = {"-c", readerGone + run, HISCAT_BINARY};
    PtySession session(options);
    expectCleanEnd(session, 2);
    EXPECT_EQ(session.errorOutput(), "hiscat: standard output: Broken pipe\n");
  }
}

}  // namespace
}  // namespace hiscat::e2e
