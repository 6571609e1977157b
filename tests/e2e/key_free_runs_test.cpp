// A run that reads no key (-p given, the file named, standard output not
// a terminal) needs no terminal at all: it never puts the terminal in raw
// mode nor opens it again, so a job in the background of a shell runs to
// its end, and a low descriptor limit cannot refuse it for a terminal.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {
namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// bash -c on the terminal, as a user's shell would run the command line;
// $0 is the program, $1 the visitors example.
PtySession shellRun(const TempDir& dir, const std::string& command) {
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"-c", command, HISCAT_BINARY, std::string(HISCAT_EXAMPLES_DIR) + "/visitors.txt"};
  return PtySession(options);
}

// Each writes one plain-text screen to plot.txt and reports how it ended.
struct KeyFreeCase {
  const char* name;
  std::string command;
};

void PrintTo(const KeyFreeCase& c, std::ostream* os) { *os << c.name; }

class KeyFreeRun : public ::testing::TestWithParam<KeyFreeCase> {};

// With job control the job stands in a process group of its own, not the
// terminal's foreground: a change of the terminal's modes would stop it for
// good (SIGTTOU), and wait would tell of the stop.
TEST_P(KeyFreeRun, InTheBackgroundRunsToItsEnd) {
  TempDir dir;
  PtySession session = shellRun(dir, "set -m; " + GetParam().command + " & wait $!; echo \"status $?\"");
  EXPECT_TRUE(session.waitFor([&] { return session.output().find("status") != std::string::npos; }))
      << session.output();
  EXPECT_NE(session.output().find("status 0"), std::string::npos) << session.output();
  EXPECT_TRUE(endsWithStatus(session, 0));
  EXPECT_EQ(session.modesNow().c_lflag, session.modesBefore().c_lflag);
  const std::string plot = readText(dir.path() / "plot.txt");
  EXPECT_NE(plot.find("n = "), std::string::npos) << plot;
}

INSTANTIATE_TEST_SUITE_P(Runs, KeyFreeRun,
                         ::testing::Values(KeyFreeCase{"NamedFile", "\"$0\" -p h \"$1\" > plot.txt"},
                                           KeyFreeCase{"StandardInput", "seq 100 | \"$0\" -p h - > plot.txt"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(KeyFreeRun, NeedsNoDescriptorForATerminal) {
#ifdef HISCAT_SANITIZED
  GTEST_SKIP() << "under so low a limit the sanitizers' own checks fail (they open a pipe to probe memory)";
#endif
  TempDir dir;
  // Descriptors the test runner left open would take the program's places.
  const std::string closeInherited =
      "for f in /proc/$$/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\" 2>/dev/null; done; ";
  PtySession session = shellRun(dir, closeInherited + "seq 9 | prlimit --nofile=4 \"$0\" -p h - > plot.txt");
  expectCleanEnd(session, 0);
  EXPECT_EQ(session.errorOutput(), "");
  EXPECT_NE(readText(dir.path() / "plot.txt").find("n = 9"), std::string::npos);
}

}  // namespace
}  // namespace hiscat::e2e
