// Every row from an endless producer, under a limit of the process's memory:
// the run ends with a line of its own that says how many rows it read, with
// status 2, before the system ends it, by columns and as a stream (whose
// pipe keeps its bytes for the second pass).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {
namespace {

struct ShellRun {
  std::optional<ExitStatus> status;
  std::string errors;
};

// A shell command with standard input /dev/null and standard output to a
// file; $HISCAT names the program.
ShellRun runShell(const TempDir& dir, const std::string& command) {
  const fs::path outputPath = dir.path() / "stdout.txt";
  const fs::path errorPath = dir.path() / "stderr.txt";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::string program = std::string("HISCAT=") + HISCAT_BINARY;
    std::string path = "PATH=/usr/bin:/bin";
    char* envp[] = {program.data(), path.data(), nullptr};
    ::execle("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr), envp);
    ::_exit(127);
  }
  ShellRun run;
  run.status = waitForChild(child, -child, defaultDeadline());
  std::ifstream in(errorPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  return run;
}

TEST(MemoryBudget, EveryRowOfAnEndlessPipeEndsWithTheRowsRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limit of the address space";
#endif
  // 100000 KiB of address space: three quarters of it for the rows.
  const std::regex line(R"(hiscat: -: [0-9,]+ rows read fill the memory a run may use \(73 MB\); -n N reads fewer
)");
  for (const char* options : {"-p h", "-p h -c 1", "-p s"}) {
    SCOPED_TRACE(options);
    TempDir dir;
    const ShellRun run =
        runShell(dir, std::string("ulimit -v 100000; yes 1 | \"$HISCAT\" --rows=all ") + options + " -");
    ASSERT_TRUE(run.status.has_value()) << "the run ended";
    EXPECT_TRUE(run.status->exited) << describe(*run.status);
    EXPECT_EQ(run.status->code, 2);
    EXPECT_TRUE(std::regex_match(run.errors, line)) << run.errors;
  }
}

}  // namespace
}  // namespace hiscat::e2e
