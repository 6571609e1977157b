// The built program on a pseudo-terminal: real key bytes in, the screen read
// back cell by cell, the exit status and the terminal modes checked after
// every ending.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <vterm.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"
#include "support/golden_screens.hpp"

namespace hiscat::e2e {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The harness itself, against the shell, so that a fault of the harness is
// not taken for one of the program.

TEST(Harness, ReadsTheScreenAndTheExitStatus) {
  TempDir dir;
  SessionOptions options;
  options.program = "/bin/sh";
  // The escape sequence moves to row 3, column 5 before writing "c" and then hides the cursor. The
  // shell's read then holds the script, so the screen can be examined while the child is still
  // alive.
  options.args = {"-c", "printf 'ab\\033[3;5Hc\\033[?25l'; read line; printf '%s' \"$line\"; exit 3"};
  options.workDir = dir.path().string();
  PtySession session(options);
  // Hiding the cursor is the last thing the first printf sends. Once that is seen along with the
  // "c", everything before it has arrived as well, and the checks below need no wait of their own.
  ASSERT_TRUE(session.waitFor([&] { return session.row(3) == "    c" && !session.cursorVisible(); }));
  EXPECT_EQ(session.row(1), "ab");
  // One column past the "c" in column 5: writing a character moves the cursor on.
  EXPECT_EQ(session.cursor(), (CursorPosition{3, 6}));
  session.send("xyz\r");
  std::optional<ExitStatus> status = session.waitForExit();
  // The optional is empty if no end was seen in time; it must hold a value before the lines below
  // dereference it.
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 3);
  // Echo has to be on to begin with. If it were already off, a program that switched it off and
  // left it so could not be told from one that restored it.
  EXPECT_NE(session.modesBefore().c_lflag & ECHO, 0u);
}

// The counterpart of the clean endings: a child that really leaves raw mode behind must be
// noticed, or a passing terminalRestored in the other tests would prove nothing.
TEST(Harness, SeesModesLeftBehindAfterTheEnd) {
  TempDir dir;
  SessionOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "stty raw -echo; printf done"};
  options.workDir = dir.path().string();
  PtySession session(options);
  // The end is awaited first, because the modes of interest are those that outlive the child, not
  // those in force while it runs.
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(session.row(1), "done");
  EXPECT_FALSE(terminalRestored(session));
  EXPECT_EQ(session.modesNow().c_lflag & (ECHO | ICANON), 0u);
}

// ---------------------------------------------------------------------------
// Help screen

struct HelpRoute {
  // Becomes the last part of the test's name through the generator at the instantiation.
  // GoogleTest accepts letters, digits and underscores there, and the names within one suite must
  // differ.
  const char* name;
  // An empty list means that help is reached by answering "h" at the file prompt instead of by an
  // argument.
  std::vector<std::string> args;
  int rows = 25;
  int columns = 80;
};

// GoogleTest finds this by the argument's namespace and uses it to print the parameter; without it
// a failure would show the struct as raw bytes.
void PrintTo(const HelpRoute& c, std::ostream* os) { *os << c.name; }

// Holds no state: each case makes its own directory and session in the test body, so the cases
// cannot influence one another.
class HelpScreen : public ::testing::TestWithParam<HelpRoute> {};

TEST_P(HelpScreen, ShowsTheFramedTextAndEnds) {
  const HelpRoute& route = GetParam();
  TempDir dir;
  PtySession session(hiscat(dir, route.args, route.rows, route.columns));
  // Without an argument the program asks for a file first. The prompt must be on the screen before
  // "h" is typed, so that the key is an answer to it.
  if (route.args.empty()) {
    ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
    session.send("h\r");
  }
  EXPECT_TRUE(showsScreen(session, helpScreen(route.rows, route.columns), "of help"));
  // Tests the start of the notice by itself, whatever its wording: it is enough that the cell is
  // not blank.
  EXPECT_NE(session.cell(7, 25), U' ') << "the author notice starts in column 25";
  expectCleanEnd(session, 0);
  // Compared a second time after the end, because help has to stay readable on the terminal once
  // the program is gone.
  EXPECT_TRUE(helpScreen(route.rows, route.columns).matches(session))
      << helpScreen(route.rows, route.columns).differences(session);
}

INSTANTIATE_TEST_SUITE_P(Routes, HelpScreen,
                         ::testing::Values(HelpRoute{"DashLowerH", {"-h"}}, HelpRoute{"SlashQuestion", {"/?"}},
                                           HelpRoute{"BlanksAndCapitalH", {"   -H"}},
                                           HelpRoute{"AnswerHAtFilePrompt", {}},
                                           // A bigger terminal: rows 26 on and columns 81 on stay blank.
                                           HelpRoute{"OnA100x30Terminal", {"-h"}, 30, 100}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// File prompt and plot menu

TEST(FilePrompt, ShowsThePromptAndAsksAgainAfterABlankAnswer) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // With ISIG off the terminal makes no signal of Ctrl-C; the byte reaches the program as a key.
  // That is why the break tests try the key and SIGINT separately.
  EXPECT_EQ(session.modesNow().c_lflag & (ECHO | ICANON | ISIG), 0u) << "keys are read in raw mode";

  session.send("\x1b[2~");  // Insert: the block cursor
  // The program answers the key in its own time, so the shape is polled until it changes instead
  // of being read once.
  EXPECT_TRUE(session.waitFor([&] { return session.cursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }))
      << "cursor shape " << session.cursorShape();

  // An answer of nothing but blanks counts as no answer: the prompt comes back clean and no file
  // of that name is looked for.
  session.send("   ");
  ASSERT_TRUE(showsScreen(session, filePrompt("   "), "with three blanks typed"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, filePrompt(), "after a blank answer"));
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE) << "a new answer starts in overwrite mode";

  // A name typed at the prompt is opened as typed and shown upper-cased.
  session.send("nofile.txt\r");
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  // The missing file goes unnoticed until here: the plot menu appears for a name that does not
  // exist, and the message follows once the menu is answered.
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "NOFILE.TXT"), "after the menu"));
  // Status 2 goes with the failure message; help and a break end with 0, a terminal that is too
  // small with 1.
  expectCleanEnd(session, 2);
}

// A name with letters beyond ASCII opens the same file whether it is typed
// at the prompt or given on the command line, and shows as typed.
TEST(FileNames, BeyondAsciiOpenAlikeFromThePromptAndTheCommandLine) {
  TempDir dir;
  // The letter beyond ASCII is two bytes in UTF-8, C3 BC. Handling the name byte by byte in one of
  // the two routes would lead to a different file.
  dir.write("z\xc3\xbcrich.txt", numberLines({1, 2, 3}));
  {
    // The inner blocks end each session before the next one starts, while the directory with the
    // file serves all three.
    PtySession session(hiscat(dir, {}));
    ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
    session.send("z\xc3\xbcrich.txt\r");
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(Enter);
    EXPECT_TRUE(showsScreen(session, transformMenu('x'), "of the x menu: the typed name opened"));
    // Reaching the transform menu is proof enough that the file opened. The run is cut short here,
    // and its exit status is left unchecked.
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
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, "d" and "e" would be read as part of the escape after BC.
    PtySession session(hiscat(dir, {"m\xc3\xbc"
                                    "de.txt"}));
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(Enter);
    // Upper-casing changes the ASCII letters alone; the two bytes of the other letter appear in
    // the message as they were typed.
    EXPECT_TRUE(showsScreen(session,
                            withNotFound(plotMenu(), 18,
                                         "M\xc3\xbc"
                                         "DE.TXT"),
                            "of the message"));
    expectCleanEnd(session, 2);
  }
}

TEST(PlotMenu, IsShownAtOnceForAFileNameAndAgainAfterAnotherAnswer) {
  TempDir dir;
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  EXPECT_TRUE(session.cursorVisible());
  // 3 is outside the menu's choices and x is not a number. Both bring the bare menu back with no
  // message, unlike an answer with a comma, which gets "Redo from start".
  session.send("3");
  ASSERT_TRUE(showsScreen(session, plotMenu("3"), "with 3 typed"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "after the answer 3"));
  session.send("x");
  ASSERT_TRUE(showsScreen(session, plotMenu("x"), "with x typed"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "after the answer x"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "DATA.TXT"), "after Enter"));
  expectCleanEnd(session, 2);
}

TEST(PlotMenu, RedoFromStartAfterAnAnswerWithAComma) {
  TempDir dir;
  PtySession session(hiscat(dir, {"nope.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("1,2\r");
  // Nothing on row 17, "Redo from start" on row 18, the prompt again on row
  // 19; the rest of those rows keeps the frame.
  ScreenPicture redo = plotMenu("1,2");
  redo.text(18, 1, "Redo from start");
  redo.text(19, 1, "? ");
  // The new prompt "? " fills columns 1 and 2, which leaves the answer to begin in column 3.
  redo.cursorAt(19, 3);
  ASSERT_TRUE(showsScreen(session, redo, "after 1,2"));
  session.send(Enter);
  // The message comes two rows below the prompt that was answered: row 18 for the first prompt on
  // row 16, and row 21 here for the new one on row 19.
  EXPECT_TRUE(showsScreen(session, withNotFound(redo, 21, "NOPE.TXT"), "after Enter at the new prompt"));
  expectCleanEnd(session, 2);
}

// Three rejected answers in a row: the third "Redo from start" lands on row
// 24 and its line end scrolls rows 1 to 24 up by one; row 25 stays.
TEST(PlotMenu, RepeatedRedoScrollsTheWindow) {
  TempDir dir;
  PtySession session(hiscat(dir, {"nope.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("1,2\r");
  // Each rejected answer moves the prompt down by three rows, from 16 to 19 to 22. The cursor's
  // arrival there shows that the next answer can be typed.
  ASSERT_TRUE(session.waitFor([&] { return session.cursor() == CursorPosition{19, 3}; }));
  session.send("1,2\r");
  ASSERT_TRUE(session.waitFor([&] { return session.cursor() == CursorPosition{22, 3}; }));
  session.send("1,2\r");
  // The screen before the scroll, every row then moved up by one.
  ScreenPicture before = plotMenu("1,2");
  // Built in the positions before the scroll, where the rows are easy to reason about: messages on
  // 18, 21 and 24, repeated prompts on 19 and 22 with their rejected answers still beside them.
  before.text(18, 1, "Redo from start").text(19, 1, "? 1,2");
  before.text(21, 1, "Redo from start").text(22, 1, "? 1,2");
  before.text(24, 1, "Redo from start");
  ScreenPicture scrolled;
  // Old row 1 is dropped, and old rows 2 to 24 land on 1 to 23, so the third message ends on row
  // 23. Row 24 is left blank for the new prompt, and row 25 is not touched by the copy.
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) scrolled.put(row - 1, column, before.at(row, column));
  }
  // A further step of three would put the prompt on row 25, outside the scrolling window; the
  // scroll brings it to row 24 instead.
  scrolled.text(24, 1, "? ");
  scrolled.cursorAt(24, 3);
  EXPECT_TRUE(showsScreen(session, scrolled, "after the third rejected answer"));
  session.send(CtrlC);
  // The break's second line would fall below row 24, so the window scrolls once more and the line
  // shows on row 24 itself. rfind with position 0 asks whether the row starts with the text.
  ASSERT_TRUE(session.waitFor([&] { return session.row(24).rfind("Hit any key", 0) == 0; }))
      << "row 23: |" << session.row(23) << "|\nrow 24: |" << session.row(24) << "|";
  session.send(Enter);
  expectCleanEnd(session, 0);
}

// A terminal that lost its picture gets it back on SIGWINCH.
TEST(FilePrompt, IsRedrawnOnSigwinch) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send("abc");
  ASSERT_TRUE(showsScreen(session, filePrompt("abc"), "with abc typed"));
  // Makes the check after the signal mean something: with the old picture still held, it would
  // pass even if the program redrew nothing.
  session.forgetScreen();
  session.signal(SIGWINCH);
  EXPECT_TRUE(showsScreen(session, filePrompt("abc"), "after SIGWINCH"));
  // A redraw has to bring back the cursor too, as the prompt is still waiting for the rest of the
  // answer.
  EXPECT_TRUE(session.cursorVisible());
  session.send(CtrlC);
  // Keys typed before the break's message do not count: wait for it.
  ASSERT_TRUE(session.waitFor([&] { return session.row(17).rfind("Hit any key", 0) == 0; }));
  session.send(Enter);
  expectCleanEnd(session, 0);
}

// Only the top-left 25 x 80 cells are the program's; its clear blanks the
// whole window, so nothing the terminal showed before is left beside or
// below them (row 25 included, which the program never writes).
TEST(HelpScreenPlacement, ClearsTheWholeWindowAndDrawsOnlyItsOwnCells) {
  constexpr int Rows = 30;
  constexpr int Columns = 100;
  TempDir dir;
  SessionOptions options = hiscat(dir, {"-h"}, Rows, Columns);
  // Covers every cell of the window with a plus sign, so that any cell the program fails to clear
  // shows up in the comparison. Each row is addressed by its own cursor movement and does not rely
  // on wrapping after column 100.
  for (int row = 1; row <= Rows; ++row) {
    options.initialScreen += "\x1b[" + std::to_string(row) + ";1H" + std::string(Columns, '+');
  }
  options.initialScreen += "\x1b[1;1H";
  PtySession session(options);
  ScreenPicture help = helpScreen();
  ScreenPicture expected(Rows, Columns);
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      // Inside this area the help picture decides; everywhere else, row 25 and columns 81 to 100
      // included, a blank is expected where a plus sign stood.
      bool program = row <= 24 && column <= 80;
      expected.put(row, column, program ? help.at(row, column) : U' ');
    }
  }
  // The loops copy cells and nothing else, so the stretch of row 7 that is not compared and the
  // cursor's place have to be set anew on this picture.
  expected.ignore(7, 25, 49);
  expected.cursorAt(20, 1);
  EXPECT_TRUE(showsScreen(session, expected, "of help over an old picture"));
  expectCleanEnd(session, 0);
}

// ---------------------------------------------------------------------------
// The failure trap's message for a file that cannot be read

struct NotFoundCase {
  const char* name;
  // Several arguments reach the program as one file name joined by blanks, as the last case of the
  // suite shows.
  std::vector<std::string> args;
  std::string shown;  // the upper-cased name in the message
  std::string keys;   // the plot menu's answer
};

void PrintTo(const NotFoundCase& c, std::ostream* os) { *os << c.name; }

class NotFound : public ::testing::TestWithParam<NotFoundCase> {};

TEST_P(NotFound, WritesTheMessageBelowTheMenu) {
  const NotFoundCase& c = GetParam();
  TempDir dir;
  // Directory and file are made for every case, though just one case names each of them; the
  // others must fail in the same way with both present.
  dir.makeDirectory("sub");
  dir.write("onecol.txt", lines({"1", "2", "3"}));
  PtySession session(hiscat(dir, c.args));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  // With empty keys this is a bare Enter, which takes the menu's default, the histogram.
  session.send(c.keys + Enter);
  // The answer stays visible beside the prompt, so the expected menu is built with the same keys
  // that were sent.
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(c.keys), 18, c.shown), "after the answer"));
  expectCleanEnd(session, 2);
}

// "/?" followed by an empty argument is joined to "/? " with a blank at the end. That no longer
// equals the help request "/?", so it is taken for a file name and shown with its blank.
INSTANTIATE_TEST_SUITE_P(
    Files, NotFound,
    ::testing::Values(NotFoundCase{"MissingFile", {"nope.txt"}, "NOPE.TXT", ""},
                      NotFoundCase{"MissingDirectory", {"nodir/x.txt"}, "NODIR/X.TXT", "1"},
                      NotFoundCase{"Directory", {"sub"}, "SUB", ""},
                      NotFoundCase{"MissingFileForScatter", {"nope.txt"}, "NOPE.TXT", "2"},
                      // Three rows of one number: the second pair runs out of data.
                      NotFoundCase{"ScatterOfOneColumnRunsOutOfData", {"onecol.txt"}, "ONECOL.TXT", "2"},
                      // Tails that look like help requests but are file names.
                      NotFoundCase{"LetterH", {"h"}, "H", ""}, NotFoundCase{"SlashH", {"/h"}, "/H", ""},
                      NotFoundCase{"SlashQuestionBlank", {"/?", ""}, "/? ", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// The break key

struct BreakCase {
  const char* name;
  // Chooses between SIGINT sent from outside and the Ctrl-C byte typed in; both have to lead to
  // the same screen and status.
  bool bySignal;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakKey : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKey, AtTheFilePromptShowsBreakAndEndsOnAKey) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send("ab");
  ASSERT_TRUE(showsScreen(session, filePrompt("ab"), "with ab typed"));
  if (GetParam().bySignal) {
    session.signal(SIGINT);
  } else {
    session.send(CtrlC);
  }
  // The break text starts at column 33 because the answer begins in column 31 and "ab" takes up 31
  // and 32.
  ScreenPicture broken = filePrompt("ab");
  broken.text(16, 33, "*Break*");
  broken.text(17, 1, "Hit any key to return to system");
  broken.anyCursor();
  // The message follows the answer at the cursor; the cursor is hidden
  // while it waits, so its place is not compared yet.
  ASSERT_TRUE(showsScreen(session, broken, "after the break"));
  // Without this check a program that printed the message and ended at once would pass as well,
  // since the key sent next would go unread.
  EXPECT_FALSE(session.ended()) << "it must wait for a key";
  session.send("q");
  expectCleanEnd(session, 0);
  // The key moves the cursor to the line below the message. A copy is given that place, which
  // replaces the "any cursor" setting used during the wait.
  EXPECT_TRUE(ScreenPicture(broken).cursorAt(18, 1).matches(session))
      << ScreenPicture(broken).cursorAt(18, 1).differences(session);
}

INSTANTIATE_TEST_SUITE_P(Ways, BreakKey, ::testing::Values(BreakCase{"CtrlC", false}, BreakCase{"Sigint", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BreakKeyAtPanel, EndsWithTheBreakMessage) {
  TempDir dir;
  // Both columns contain a 0, so no transform menu comes up and the answer 2 leads straight to the
  // plot and its panel.
  dir.write("pairs.txt", lines({"0 0", "1 1", "2 2"}));
  PtySession session(hiscat(dir, {"pairs.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  // "continue ..." is the panel's last line, so once it shows, the plot is waiting for a key and
  // the break hits that wait.
  ASSERT_TRUE(session.waitFor([&] { return session.row(21).find("continue ...") != std::string::npos; })) << "no panel";
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] { return session.row(23).rfind("Hit any key to return to system", 0) == 0; }))
      << "row 22: |" << session.row(22) << "|\nrow 23: |" << session.row(23) << "|";
  // Just the first seven cells are compared, because the rest of row 22 may still hold parts of
  // the plot.
  EXPECT_EQ(session.row(22).substr(0, 7), "*Break*") << "written at row 22, column 1, below the panel's last line";
  session.send(" ");
  expectCleanEnd(session, 0);
}

// ---------------------------------------------------------------------------
// Other endings

struct SmallTerminal {
  const char* name;
  // Rows come first here, while the case names and the program's message put columns first:
  // Size70x20 is 20 rows of 70 columns.
  int rows, columns;
};

void PrintTo(const SmallTerminal& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<SmallTerminal> {};

TEST_P(Refusal, TooSmallATerminalIsRefusedWithStatus1) {
  const SmallTerminal& size = GetParam();
  TempDir dir;
  SessionOptions options = hiscat(dir, {}, size.rows, size.columns);
  // The refusal goes to standard error; it has to be led to the terminal for the test to find it
  // on the screen.
  options.errorsToTerminal = true;
  PtySession session(options);
  expectCleanEnd(session, 1);
  std::string text;  // the screen as one stream, rows unwrapped
  // The message is 81 characters long, more than a row holds at any of the three sizes, so it is
  // cut by a row end. Joining the cells of all rows makes it one searchable string again.
  for (int r = 1; r <= session.rows(); ++r) {
    for (int c = 1; c <= session.columns(); ++c) text += toUtf8(session.cell(r, c));
  }
  std::string message = "hiscat: needs a terminal of at least 80 columns and 24 rows (this one is " +
                        std::to_string(size.columns) + " x " + std::to_string(size.rows) + ")";
  EXPECT_NE(text.find(message), std::string::npos) << "screen:\n" << text;
  // The size must be checked before anything is drawn: not even a part of the file prompt may
  // appear.
  EXPECT_EQ(text.find("file to plot"), std::string::npos) << "nothing else is drawn";
}

// Two of the sizes miss the limit by a single column or a single row, which pins down 80 and 24
// themselves as accepted; the first falls short in both directions.
INSTANTIATE_TEST_SUITE_P(Sizes, Refusal,
                         ::testing::Values(SmallTerminal{"Size70x20", 20, 70}, SmallTerminal{"Size79x25", 25, 79},
                                           SmallTerminal{"Size80x23", 23, 80}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EndOfInput, AtTheFilePromptEndsAtOnceWithStatus0) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {});
  // A pipe can be closed by the test while the terminal stays open, so the program meets the end
  // of its input and the screen can still be read afterwards.
  options.inputFromPipe = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.closeInput();
  expectCleanEnd(session, 0);
  ScreenPicture prompt = filePrompt();
  // The program moves the cursor on its way out; the text is therefore compared without it, and
  // the cursor's place is checked by itself below.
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
  // Unlike SIGINT, which shows the break message and waits for a key, these signals must end the
  // program with no further input.
  session.signal(GetParam());
  std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running after the signal";
  // Whether the program dies by the signal or exits by itself is not asserted, just noted in the
  // test report. What counts is that it ends and that the modes are back.
  RecordProperty("ending", describe(*status));
  EXPECT_TRUE(terminalRestored(session));
}

// sigabbrev_np, a GNU extension, gives "TERM" for SIGTERM, which makes a valid and readable test
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, Signals, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// ---------------------------------------------------------------------------
// Plot runs

// The example run: 200 numbers from 1 to 1000, histogram of their common
// logarithms, the raw range in the panel, then the closing screen.
TEST(HistogramRun, TheExampleRunWithLog10) {
  Column values{1};
  // i = 2 gives 10 and i = 200 gives 1000 in steps of 5; with the 1 in front that makes 200 values
  // and leaves a gap between 1 and 10.
  for (int i = 2; i <= 200; ++i) values.push_back(static_cast<float>(5 * i));  // 10 .. 1000
  TempDir dir;
  dir.write("data.txt", numberLines(values));

  // The logarithms run from 0 to 3, so each of the ten bins is 0.3 wide. For the value 10: log10
  // is 1, and 1 / 0.3 = 3.3 puts it in the fourth bin, together with 15 at 3.9.
  HistogramModel model = histogramModel(logColumn(values));
  // The model agrees with the counts worked out by hand: 1 | - | - | 10 15 |
  // 20..30 | 35..60 | 65..125 | 130..250 | 255..500 | 505..1000.
  ASSERT_EQ(model.counts, (std::array<int, 10>{1, 0, 0, 2, 3, 6, 13, 25, 50, 100}));
  // Screen rows count downwards, so a taller bar has a smaller number. The values agree with 22 -
  // 17 * count / 100, rounded: 100 gives 5, 25 gives 17.75 and so 18, and 1 gives 21.83 and so 22,
  // the same row as an empty bin.
  ASSERT_EQ(model.tops, (std::array<int, 10>{22, 22, 22, 22, 21, 21, 20, 18, 14, 5}));
  // The margin tells how far the values keep from the bin thresholds. Too close to one, a tiny
  // rounding difference between model and program could move a value into the next bin and fail
  // the test for no good cause.
  ASSERT_GT(model.margin, 1e-5L);

  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("2\r");
  // The panel shows the range of the data as read, 1 to 1000, and not the 0 to 3 of the
  // logarithms. The two empty entries are the y range, which a histogram does not have.
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 1000", "", "", "n = 200"});
  drawBars(plot, model.tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram"));
  EXPECT_FALSE(session.cursorVisible());
  session.send("x");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// Data 1 to 11 rescale to exactly 0 to 10: bins of one value each, and two
// in bin 10. Written out cell by cell.
TEST(HistogramRun, OneToElevenWithoutTransform) {
  TempDir dir;
  dir.write("eleven.txt", lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
  PtySession session(hiscat(dir, {"eleven.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("1\r");
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send(Enter);
  // A fixed picture and not one drawn from histogramModel, so that an error shared by the model
  // and the program would still be caught here.
  ScreenPicture expected = ScreenPicture::fromRows(hiscat::testing::HistogramOfOneToEleven);
  ASSERT_TRUE(showsScreen(session, expected, "of the histogram"));
  session.send("\x1b[A");  // a cursor key ends the wait as well
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

struct TransformCase {
  const char* name;
  Column values;
  std::string keys;    // answer at the x transform menu (and exponent)
  Column transformed;  // what the plot works on
  // Lines of the panel exactly as displayed. The range is that of the raw values, even where the
  // bars are drawn from transformed ones.
  std::string xMin, xMax, count;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class HistogramTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(HistogramTransform, PlotsTheTransformedValuesAndShowsTheRawRange) {
  const TransformCase& c = GetParam();
  HistogramModel model = histogramModel(c.transformed);
  ASSERT_GT(model.margin, 1e-5L) << "test data too close to a bin threshold";
  TempDir dir;
  dir.write("values.txt", numberLines(c.values));
  PtySession session(hiscat(dir, {"values.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  // The power cases send two answers in one piece, "4" and then the exponent, without waiting for
  // the exponent prompt; keys typed ahead must not be lost.
  session.send(c.keys);
  ScreenPicture plot = plotScreen({c.xMin, c.xMax, "", "", c.count});
  drawBars(plot, model.tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// The Ln case calls this twice, once for the file and once for the transformed column, which keeps
// the two in step.
Column fibonacci() { return {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144}; }

// The last case also covers how fractions look: the exponent is typed as ".5", and a minimum of
// 0.25 is displayed as ".25" without a leading zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HistogramTransform,
    ::testing::Values(
        TransformCase{
            "Log10", {1, 10, 100, 1000}, "2\r", logColumn({1, 10, 100, 1000}), "x-min = 1", "x-max = 1000", "n = 4"},
        TransformCase{"Ln", fibonacci(), "3\r", lnColumn(fibonacci()), "x-min = 1", "x-max = 144", "n = 11"},
        TransformCase{"PowerTwo", oneTo(10), "4\r2\r", powerColumn(oneTo(10), 2), "x-min = 1", "x-max = 10", "n = 10"},
        TransformCase{"PowerOneHalf",
                      {0.25f, 1, 4, 9, 16, 25},
                      "4\r.5\r",
                      powerColumn({0.25f, 1, 4, 9, 16, 25}, 0.5f),
                      "x-min = .25",
                      "x-max = 25",
                      "n = 6"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HistogramRun, ThePowerPromptAsksAgainForAnExponentThatIsNoNumber) {
  TempDir dir;
  dir.write("values.txt", numberLines(oneTo(10)));
  PtySession session(hiscat(dir, {"values.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("4\r");
  ASSERT_TRUE(showsScreen(session, exponentPrompt('x'), "of the exponent prompt"));
  session.send("x\r");
  // Nothing on row 18, "Redo from start" on row 19, the prompt again from
  // row 20, column 1, over the frame's bottom border.
  ScreenPicture redo = exponentPrompt('x', "x");
  redo.text(19, 1, "Redo from start");
  // The prompt is 19 characters long from column 1, so the new answer begins in column 20.
  redo.text(20, 1, "               a ? ");
  redo.cursorAt(20, 20);
  ASSERT_TRUE(showsScreen(session, redo, "after the answer x"));
  session.send("2\r");
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 10", "", "", "n = 10"});
  // No margin check is needed here: the PowerTwo case above tests the same ten values with the
  // same exponent.
  drawBars(plot, histogramModel(powerColumn(oneTo(10), 2)).tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram of the squares"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

TEST(HistogramRun, APowerThatOverflowsEndsWithTheMessageOnRow19) {
  TempDir dir;
  // Both numbers fit single precision, but the square of 1E+20 is 1E+40, beyond its limit of about
  // 3.4E+38.
  dir.write("big.txt", lines({"1E+20", "2E+20"}));
  PtySession session(hiscat(dir, {"big.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("4\r");
  ASSERT_TRUE(showsScreen(session, exponentPrompt('x'), "of the exponent prompt"));
  session.send("2\r");
  // The overflow ends in the same message as a file that is missing, although this file was opened
  // and read without trouble.
  EXPECT_TRUE(showsScreen(session, withNotFound(exponentPrompt('x', "2"), 19, "BIG.TXT"), "after the exponent"));
  expectCleanEnd(session, 2);
}

struct LimitCase {
  const char* name;
  int lines;
  std::string xMax, count;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class RowLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RowLimit, ThePanelShowsTheCountOrTheLimit) {
  const LimitCase& c = GetParam();
  TempDir dir;
  dir.write("many.txt", numberLines(oneTo(c.lines)));
  HistogramModel model = histogramModel(oneTo(std::min(c.lines, 1500)));
  ASSERT_GT(model.margin, 1e-5L);
  PtySession session(hiscat(dir, {"many.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send(Enter);
  ScreenPicture plot = plotScreen({"x-min = 1", c.xMax, "", "", c.count});
  drawBars(plot, model.tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// The pair marks the boundary: 1500 lines are still counted exactly with "=", while more turn the
// line into "n > 1500", with the range that of the first 1500.
INSTANTIATE_TEST_SUITE_P(Counts, RowLimit,
                         ::testing::Values(LimitCase{"Exactly1500", 1500, "x-max = 1500", "n = 1500"},
                                           LimitCase{"MoreThan1500", 1600, "x-max = 1500", "n > 1500"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HistogramRun, AnEmptyFileFailsAfterTheTransformMenu) {
  TempDir dir;
  // An empty file can be opened, so the run gets past the plot menu and on to the transform menu,
  // where a missing file would have stopped it.
  dir.write("empty.txt", "");
  PtySession session(hiscat(dir, {"empty.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send(Enter);
  // 0 / 0 for the first bar's top, on the screen cleared by the histogram.
  EXPECT_TRUE(showsScreen(session, withNotFound(ScreenPicture(), 2, "EMPTY.TXT"), "after the menu"));
  expectCleanEnd(session, 2);
}

TEST(ScatterRun, ThreePointsOnTheDiagonal) {
  TempDir dir;
  dir.write("pairs.txt", lines({"0 0", "1 1", "2 2"}));
  PtySession session(hiscat(dir, {"pairs.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  // No transform menu: both minima are 0. The middle mark's row is 12.5,
  // which goes to the even row 12.
  ScreenPicture plot = plotScreen({"x-min = 0", "x-max = 2", "y-min = 0", "y-max = 2", "n = 3"});
  // x runs from column 3 to 53, so the value 1 falls halfway, on 28. y grows upwards: the smallest
  // value is on row 22 and the largest on row 3.
  plot.text(22, 3, "O").text(12, 28, "O").text(3, 53, "O");
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  EXPECT_FALSE(session.cursorVisible());
  // The same byte begins the sequence of a cursor key, so the program must also accept it when
  // nothing follows.
  session.send("\x1b");  // Escape ends the wait too
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

TEST(ScatterRun, OnlyTheYMenuForXWithAZeroAndLnOfY) {
  // The 0 in this column rules out a transform of x, so the menu for y is the first to appear.
  Column xs{0, 1, 2, 3, 4, 5};
  Column ys{1, 3, 9, 27, 81, 243};
  TempDir dir;
  std::string text;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Comma and blank between the numbers and CR LF at the line ends, where the other scatter
    // files use one separator and none of this file's mix: the reader has to take both.
    text += std::to_string(static_cast<int>(xs[i])) + ", " + std::to_string(static_cast<int>(ys[i])) + "\r\n";
  }
  dir.write("growth.txt", text);
  PtySession session(hiscat(dir, {"growth.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  ASSERT_TRUE(showsScreen(session, transformMenu('y'), "of the y transform menu"));
  session.send("3\r");
  ScreenPicture plot = plotScreen({"x-min = 0", "x-max = 5", "y-min = 1", "y-max = 243", "n = 6"});
  // The marks come from the logarithms while the panel keeps the raw 1 to 243. As y is a power of
  // 3 in each row, its logarithm grows evenly and the marks rise in a straight line.
  for (const Mark& mark : scatterMarks(xs, lnColumn(ys))) plot.put(mark.row, mark.column, U'O');
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

TEST(ScatterRun, PowerOfYAndLog10OfX) {
  Column xs{1, 10, 100, 1000};
  Column ys{1, 2, 3, 4};
  TempDir dir;
  dir.write("xy.txt", lines({"1,1", "10,2", "100,3", "1000,4"}));
  PtySession session(hiscat(dir, {"xy.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("2\r");
  ASSERT_TRUE(showsScreen(session, transformMenu('y'), "of the y transform menu"));
  session.send("4\r");
  ASSERT_TRUE(showsScreen(session, exponentPrompt('y'), "of the y exponent prompt"));
  session.send("3\r");
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 1000", "y-min = 1", "y-max = 4", "n = 4"});
  // x is plotted as 0, 1, 2, 3 and y as 1, 8, 27, 64, though the panel reports the untransformed 1
  // to 1000 and 1 to 4.
  for (const Mark& mark : scatterMarks(logColumn(xs), powerColumn(ys, 3))) {
    plot.put(mark.row, mark.column, U'O');
  }
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

TEST(ScatterRun, AnEmptyFileShowsTheEmptyFrameAndTheScanStartValues) {
  TempDir dir;
  dir.write("empty.txt", "");
  PtySession session(hiscat(dir, {"empty.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  // With no data the minima keep their start value of 1E+11, which is above 0, so both transform
  // menus are offered.
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('y'), "of the y transform menu"));
  session.send(Enter);
  // The scan starts with the minimum very high and the maximum very low, and no value comes to
  // replace them. The minus sign takes the place of the blank after "=".
  ScreenPicture plot = plotScreen({"x-min = 1E+11", "x-max =-1E+11", "y-min = 1E+11", "y-max =-1E+11", "n = 0"});
  ASSERT_TRUE(showsScreen(session, plot, "of the empty scatter plot"));
  session.send("q");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  // Status 0, where the histogram of an empty file fails: a scatter plot with no points has
  // nothing to divide by a count of zero.
  expectCleanEnd(session, 0);
}

// ---------------------------------------------------------------------------
// The bundled examples run from start to end.

std::string textAt(const PtySession& session, int row, int column, std::size_t length) {
  std::u32string cells;
  // The length counts cells, not bytes, and reading stops at the last column, so the result may be
  // shorter than asked for.
  for (std::size_t i = 0; i < length && column + static_cast<int>(i) <= session.columns(); ++i) {
    cells.push_back(session.cell(row, column + static_cast<int>(i)));
  }
  return toUtf8(cells);
}

struct ExampleCase {
  const char* name;
  std::string file;
  std::string plotAnswer;  // at the plot menu
  int transformMenus;      // how many transform menus come (answered with Enter)
  std::string count;       // the panel's row 15
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class Examples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, RunFromThePlotMenuToTheClosingScreen) {
  const ExampleCase& c = GetParam();
  fs::path examples = HISCAT_EXAMPLES_DIR;
  // A missing example skips its case instead of failing it.
  if (!fs::exists(examples / c.file)) GTEST_SKIP() << "no " << c.file << " in " << examples;
  TempDir dir;
  // The program works on a copy in the temporary directory, so the bundled file stays out of its
  // reach and the plain file name is enough as argument.
  fs::copy_file(examples / c.file, dir.path() / c.file);
  PtySession session(hiscat(dir, {c.file}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(c.plotAnswer + Enter);
  // The first menu asks about x and the second about y. With a count of 0 the loop is passed over
  // and the plot must come straight after the plot menu.
  for (int menu = 0; menu < c.transformMenus; ++menu) {
    ASSERT_TRUE(
        showsScreen(session, transformMenu(menu == 0 ? 'x' : 'y'), "of transform menu " + std::to_string(menu + 1)));
    session.send(Enter);
  }
  // Two signs are awaited together, the end of the panel and the top left corner of the frame,
  // because the bars or marks of these files are not compared cell by cell.
  ASSERT_TRUE(session.waitFor([&] {
    return textAt(session, 21, 60, 12) == "continue ..." && textAt(session, 2, 2, 1) == "╔";
  })) << "no plot with its panel; row 21: |"
      << session.row(21) << "|";
  // The expected text ends in a blank, so a longer number that merely starts with the same digits,
  // such as 2000 for 200, does not pass.
  EXPECT_EQ(textAt(session, 15, 60, c.count.size()), c.count);
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(Bundled, Examples,
                         ::testing::Values(ExampleCase{"Rainfall", "rainfall.txt", "", 0, "n = 200 "},
                                           ExampleCase{"Visitors", "visitors.txt", "1", 1, "n = 200 "},
                                           ExampleCase{"HeightWeight", "height-weight.txt", "2", 2, "n = 100 "},
                                           ExampleCase{"Big", "big.txt", "", 1, "n > 1500 "}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
