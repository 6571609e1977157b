#pragma once
// The program run without a terminal, as cron or CI runs it.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {

struct DetachedRun {
  std::optional<ExitStatus> status;
  std::string output;
  std::string errors;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a shell command in a session of its own, as cron or CI runs it: no
// controlling terminal, standard input /dev/null, standard output and error
// to files. $HISCAT names the program.
inline DetachedRun runDetached(const TempDir& dir, const std::string& command, const std::string& locale = "C.UTF-8") {
  const fs::path outputPath = dir.path() / "stdout.txt";
  const fs::path errorPath = dir.path() / "stderr.txt";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::string program = std::string("HISCAT=") + HISCAT_BINARY;
    std::string lang = "LANG=" + locale;
    std::string all = "LC_ALL=" + locale;
    std::string path = "PATH=/usr/bin:/bin";
    char* envp[] = {program.data(), lang.data(), all.data(), path.data(), nullptr};
    ::execle("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr), envp);
    ::_exit(127);
  }
  DetachedRun run;
  run.status = waitForChild(child, -child, defaultDeadline());
  run.output = readFile(outputPath);
  if (run.status) run.errors = readFile(errorPath);
  return run;
}

}  // namespace hiscat::e2e
