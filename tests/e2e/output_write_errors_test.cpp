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

}  // namespace
}  // namespace hiscat::e2e
