// The pseudo-terminal harness itself, against the shell, so that a fault of
// the harness is not taken for one of the program.

#include <gtest/gtest.h>
#include <termios.h>

#include <optional>

#include "e2e_fixture.hpp"
#include "pty_session.hpp"

namespace hiscat::e2e {
namespace {

TEST(Harness, ReadsTheScreenAndTheExitStatus) {
  TempDir dir;
  SessionOptions options;
  options.program = "/bin/sh";
  // The script leaves ab on row 1, writes the c at row 3, column 5, and hides the cursor; the read
  // then holds the shell, so the screen stands still for the checks until a line is sent.
  options.args = {"-c", "printf 'ab\\033[3;5Hc\\033[?25l'; read line; printf '%s' \"$line\"; exit 3"};
  options.workDir = dir.path().string();
  PtySession session(options);
  ASSERT_TRUE(session.waitFor([&] { return session.row(3) == "    c" && !session.cursorVisible(); }));
  EXPECT_EQ(session.row(1), "ab");
  // The c fills column 5, so the cursor rests in column 6.
  EXPECT_EQ(session.cursor(), (CursorPosition{3, 6}));
  session.send("xyz\r");
  std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 3);
  EXPECT_NE(session.modesBefore().c_lflag & ECHO, 0u);
}

TEST(Harness, SeesModesLeftBehindAfterTheEnd) {
  TempDir dir;
  SessionOptions options;
  options.program = "/bin/sh";
  // The shell exits without undoing stty, so ECHO and ICANON must still be found cleared after its
  // end, and terminalRestored must say no.
  options.args = {"-c", "stty raw -echo; printf done"};
  options.workDir = dir.path().string();
  PtySession session(options);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(session.row(1), "done");
  EXPECT_FALSE(terminalRestored(session));
  EXPECT_EQ(session.modesNow().c_lflag & (ECHO | ICANON), 0u);
}

}  // namespace
}  // namespace hiscat::e2e
