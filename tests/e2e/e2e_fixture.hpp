/*
 * Drives one run of the program on a pseudo-terminal and judges it from outside. A test makes a
 * scratch directory, puts data files in it, builds session options that start the program there,
 * and hands these to a session. The checks return an AssertionResult, so the caller chooses
 * between EXPECT and ASSERT and a failure carries its own text. Those on the screen and the exit
 * wait on the session; the one on the terminal modes reads them at once, so it belongs after an
 * exit check.
 */
#pragma once
// What every end-to-end test needs: a scratch directory, the program's
// session options, and assertions on the screen, the exit and the modes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {

namespace fs = std::filesystem;

// Owns its directory: the destructor deletes it with all it holds, so a copy would delete it a
// second time. Declare it before the session, so that it is destroyed after it.
class TempDir {
 public:
  TempDir() {
    // Not const, because mkdtemp writes the unique name over the six X's in place.
    std::string pattern = (fs::temp_directory_path() / "hiscat-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // With an error code remove_all reports a failure there instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
  }
  void makeDirectory(const std::string& name) const { fs::create_directory(path_ / name); }

 private:
  fs::path path_;
};

inline SessionOptions hiscat(const TempDir& dir, std::vector<std::string> args, int rows = 25, int columns = 80) {
  SessionOptions options;
  options.program = HISCAT_BINARY;
  options.args = std::move(args);
  options.workDir = dir.path().string();
  options.rows = rows;
  options.columns = columns;
  return options;
}

// Waits until the terminal shows the picture; on failure the rows that
// differ, expected against actual, and the whole actual screen.
inline ::testing::AssertionResult showsScreen(PtySession& session, const ScreenPicture& picture,
                                              const std::string& when) {
  if (session.waitFor([&] { return picture.matches(session); })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "screen " << when << " is not as expected"
                                       << (session.ended() ? " (the program has ended)" : "") << ":\n"
                                       << picture.differences(session);
}

inline ::testing::AssertionResult endsWithStatus(PtySession& session, int code) {
  std::optional<ExitStatus> status = session.waitForExit();
  if (!status) return ::testing::AssertionFailure() << "the program is still running";
  // The code is compared only after a normal exit, so a death by signal fails whatever code is
  // expected.
  if (!status->exited || status->code != code) {
    return ::testing::AssertionFailure() << "ended with " << describe(*status) << ", expected exit status " << code;
  }
  return ::testing::AssertionSuccess();
}

// After the program has ended: the modes it found are back and the cursor
// is shown.
inline ::testing::AssertionResult terminalRestored(const PtySession& session) {
  const termios& before = session.modesBefore();
  termios now = session.modesNow();
  std::string problems;
  for (auto [flag, name] : {std::pair{ECHO, "ECHO"}, {ICANON, "ICANON"}, {ISIG, "ISIG"}}) {
    if ((before.c_lflag & flag) != 0 && (now.c_lflag & flag) == 0) problems += std::string(name) + " off; ";
  }
  // The loop above names lost flags only; comparing the whole word also catches flags turned on. A
  // lost ECHO gives "ECHO off; local modes differ; ".
  if (now.c_lflag != before.c_lflag) problems += "local modes differ; ";
  if (now.c_iflag != before.c_iflag) problems += "input modes differ; ";
  if (now.c_oflag != before.c_oflag) problems += "output modes differ; ";
  if (now.c_cc[VMIN] != before.c_cc[VMIN] || now.c_cc[VTIME] != before.c_cc[VTIME]) {
    problems += "VMIN/VTIME differ; ";
  }
  if (!session.cursorVisible()) problems += "cursor left hidden; ";
  if (!problems.empty()) return ::testing::AssertionFailure() << problems;
  return ::testing::AssertionSuccess();
}

// The program ended by this signal's default action (after its handler put
// the terminal back).
inline ::testing::AssertionResult endsBySignal(PtySession& session, int signalNumber) {
  std::optional<ExitStatus> status = session.waitForExit();
  if (!status) return ::testing::AssertionFailure() << "the program is still running";
  // A handler that ended with exit(143) would fail here for SIGTERM, since that is a normal exit.
  if (status->exited || status->signal != signalNumber) {
    return ::testing::AssertionFailure() << "ended with " << describe(*status) << ", expected signal " << signalNumber
                                         << " (" << strsignal(signalNumber) << ")";
  }
  return ::testing::AssertionSuccess();
}

// The exit check comes first because it waits; the modes are then read after the program's last
// change to them.
inline void expectCleanEnd(PtySession& session, int code) {
  EXPECT_TRUE(endsWithStatus(session, code));
  EXPECT_TRUE(terminalRestored(session));
}

constexpr char Enter[] = "\r";
// The terminal turns this byte into SIGINT only while ISIG is on; otherwise the program reads it
// as a key.
constexpr char CtrlC[] = "\x03";

}  // namespace hiscat::e2e
