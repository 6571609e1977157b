// The file prompt through the real program: what it shows, a blank answer,
// names typed or given beyond ASCII, the redraw on SIGWINCH, and the
// endings while it waits (the end of the input, the signals that end a run).

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <vterm.h>

#include <optional>
#include <string>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

TEST(FilePrompt, ShowsThePromptAndAsksAgainAfterABlankAnswer) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(session.modesNow().c_lflag & (ECHO | ICANON | ISIG), 0u) << "keys are read in raw mode";

  session.send("\x1b[2~");  // Insert: the block cursor
  EXPECT_TRUE(session.waitFor([&] { return session.cursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }))
      << "cursor shape " << session.cursorShape();

  session.send("   ");
  ASSERT_TRUE(showsScreen(session, filePrompt("   "), "with three blanks typed"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, filePrompt(), "after a blank answer"));
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE) << "a new answer starts in overwrite mode";

  // A name typed at the prompt is opened as typed and shown upper-cased.
  session.send("nofile.txt\r");
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "NOFILE.TXT"), "after the menu"));
  expectCleanEnd(session, 2);
}

// A name with letters beyond ASCII opens the same file whether it is typed
// at the prompt or given on the command line, and shows as typed.
TEST(FileNames, BeyondAsciiOpenAlikeFromThePromptAndTheCommandLine) {
  TempDir dir;
  dir.write("z\xc3\xbcrich.txt", numberLines({1, 2, 3}));
  {
    PtySession session(hiscat(dir, {}));
    ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
    session.send("z\xc3\xbcrich.txt\r");
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(Enter);
    EXPECT_TRUE(showsScreen(session, transformMenu('x'), "of the x menu: the typed name opened"));
    session.signal(SIGTERM);
    session.waitForExit();
  }
  {
    PtySession session(hiscat(dir, {"z\xc3\xbcrich.txt"}));
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(Enter);
    EXPECT_TRUE(showsScreen(session, transformMenu('x'), "of the x menu: the argument opened"));
    session.signal(SIGTERM);
    session.waitForExit();
  }
  {
    PtySession session(hiscat(dir, {"m\xc3\xbc"
                                    "de.txt"}));
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(Enter);
    EXPECT_TRUE(showsScreen(session,
                            withNotFound(plotMenu(), 18,
                                         "M\xc3\xbc"
                                         "DE.TXT"),
                            "of the message"));
    expectCleanEnd(session, 2);
  }
}

// A terminal that lost its picture gets it back on SIGWINCH.
TEST(FilePrompt, IsRedrawnOnSigwinch) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send("abc");
  ASSERT_TRUE(showsScreen(session, filePrompt("abc"), "with abc typed"));
  session.forgetScreen();
  session.signal(SIGWINCH);
  EXPECT_TRUE(showsScreen(session, filePrompt("abc"), "after SIGWINCH"));
  EXPECT_TRUE(session.cursorVisible());
  session.send(CtrlC);
  // Keys typed before the break's message do not count: wait for it.
  ASSERT_TRUE(session.waitFor([&] { return session.row(17).rfind("Hit any key", 0) == 0; }));
  session.send(Enter);
  expectCleanEnd(session, 0);
}

TEST(EndOfInput, AtTheFilePromptEndsAtOnceWithStatus0) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {});
  options.inputFromPipe = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.closeInput();
  expectCleanEnd(session, 0);
  ScreenPicture prompt = filePrompt();
  prompt.anyCursor();
  EXPECT_TRUE(prompt.matches(session)) << "the screen stays as it is\n" << prompt.differences(session);
  // The cursor on a fresh line below the prompt's last row of text.
  EXPECT_EQ(session.cursor(), (CursorPosition{21, 1}));
}

class Signals : public ::testing::TestWithParam<int> {};

TEST_P(Signals, AtTheFilePromptLeaveTheTerminalAsItWas) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.signal(GetParam());
  std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  RecordProperty("ending", describe(*status));
  EXPECT_TRUE(terminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Signals, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
}  // namespace hiscat::e2e
