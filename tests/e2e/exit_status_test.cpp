// How each run ends outside its screen: the exit status, and what goes to
// standard error after the terminal is restored. The screens of these
// endings have their own tests; here standard error has a pipe of its own,
// except where it shares the terminal as a user has it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of
  // letters and digits.
  const char* name;
  std::vector<std::string> args;
  void (*setUp)(const TempDir&);
  std::string keys;  // typed at once at the plot menu; each answer waits in the input
  // The whole line, or where the loader may add to the words its start and
  // its end.
  std::string start;
  // Empty means that start is the whole line; otherwise the line must begin with start and finish
  // with end, with anything between them.
  std::string end;
};

// googletest finds this by argument-dependent lookup and shows the case by its name instead of as
// a dump of its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// For cases that need no file prepared. The test calls setUp without checking it, so a case has to
// name a function, not a null pointer.
void nothing(const TempDir&) {}
void aDirectory(const TempDir& dir) { dir.makeDirectory("rain.txt"); }
void unreadable(const TempDir& dir) {
  dir.write("rain.txt", "1\r\n2\r\n");
  ::chmod((dir.path() / "rain.txt").c_str(), 0);
}
// 120000 to the power 40 is about 10 to the 203rd, far beyond the largest single-precision number,
// about 3.4E+38. The value itself still reads well, so the failure comes from the transform and
// not from loading.
void large(const TempDir& dir) { dir.write("rain.txt", "120000\r\n2\r\n"); }
// Three rows with one number each: a scatter plot wants two a row, six in all, and finds three.
void oneColumn(const TempDir& dir) { dir.write("rain.txt", "1\r\n2\r\n3\r\n"); }
// About ten times the single-precision limit of 3.4E+38, and on the second line, so that the
// message has a line number other than 1 to get right.
void tooLarge(const TempDir& dir) { dir.write("rain.txt", "1\r\n4E+39\r\n"); }
void pointWithPercent(const TempDir& dir) { dir.write("rain.txt", "1\r\n1.5%\r\n"); }
// 40000 digits, past the 32767 bytes that the expected message gives as the longest line.
void longLine(const TempDir& dir) { dir.write("rain.txt", "1\r\n" + std::string(40000, '5') + "\r\n"); }
void empty(const TempDir& dir) { dir.write("rain.txt", ""); }
// Equal values leave a histogram no range to divide. The file itself is well formed, so the
// failure comes after the menus have been answered.
void allEqual(const TempDir& dir) { dir.write("rain.txt", "5\r\n5\r\n5\r\n"); }
void oneRow(const TempDir& dir) { dir.write("rain.txt", "3 4\r\n"); }
// The name is spelled in UTF-8 bytes: i with diaeresis, which code page 437 has, and the euro
// sign, which it lacks.
void euroName(const TempDir& dir) { dir.write("na\xc3\xafve\xe2\x82\xac.txt", "5\r\n5\r\n"); }

class TrapEnding : public ::testing::TestWithParam<FailureCase> {};

// Runs one failing case from the plot menu to its end, then checks the exit status, the single
// line on standard error and the message that stays on the screen.
TEST_P(TrapEnding, IsStatus2WithOneLineOnStandardError) {
  const FailureCase& c = GetParam();
  TempDir dir;
  c.setUp(dir);
  // As root the run is nobody's, so that a file's permission counts; the
  // directory is opened up so that only that permission refuses.
  ::chmod(dir.path().c_str(), 0755);
  SessionOptions options = hiscat(dir, c.args);
  options.unprivileged = true;
  // An empty answer means the session can run unprivileged; otherwise the answer is the reason,
  // and the case is skipped with it.
  if (const std::string why = prepareUnprivileged(options); !why.empty()) GTEST_SKIP() << why;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(c.keys);
  expectCleanEnd(session, 2);
  const std::string errors = session.errorOutput();
  // This has to stop the test: for an empty string both sides of the next comparison would be
  // npos, and the one-line check would pass with nothing written.
  ASSERT_FALSE(errors.empty());
  // The first newline is also the last byte, which proves at once that there is one line and that
  // it is complete.
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
  const std::string line = errors.substr(0, errors.size() - 1);
  if (c.end.empty()) {
    EXPECT_EQ(line, c.start);
  } else {
    // rfind with position 0 looks for a match at the very beginning and nowhere else, which makes
    // it a test for a prefix.
    EXPECT_EQ(line.rfind(c.start, 0), 0u) << line;
    // The length is compared first: with a line shorter than end the subtraction would wrap
    // around, and compare would throw out_of_range.
    EXPECT_TRUE(line.size() >= c.end.size() && line.compare(line.size() - c.end.size(), c.end.size(), c.end) == 0)
        << line;
  }
  // The screen says "not found" whatever the cause, even for a file that was opened and read;
  // standard error is where the causes differ. The raw output is searched, so the message's place
  // on the screen does not matter here.
  EXPECT_NE(session.output().find("not found"), std::string::npos) << "the screen's message stays";
}

// The keys show how far a run gets before it fails. One Enter passes the plot menu, and a missing
// file or a bad number ends the run there. "\r\r" also answers the x menu, and "2\r\r\r" picks a
// scatter plot and answers both menus. In PowerOverflow, "4" picks the power transform at the x
// menu and "40" is the power. A case with too few keys would leave the run waiting.
INSTANTIATE_TEST_SUITE_P(
    Failures, TrapEnding,
    ::testing::Values(
        FailureCase{"MissingFile", {"rain.txt"}, nothing, "\r", "hiscat: rain.txt: No such file or directory", ""},
        FailureCase{
            "MissingDirectory", {"no/rain.txt"}, nothing, "\r", "hiscat: no/rain.txt: No such file or directory", ""},
        FailureCase{"Directory", {"rain.txt"}, aDirectory, "\r", "hiscat: rain.txt: not a regular file", ""},
        FailureCase{"Device", {"/dev/null"}, nothing, "\r", "hiscat: /dev/null: not a regular file", ""},
        FailureCase{"NoPermission", {"rain.txt"}, unreadable, "\r", "hiscat: rain.txt: Permission denied", ""},
        FailureCase{"PowerOverflow",
                    {"rain.txt"},
                    large,
                    "\r4\r40\r",
                    "hiscat: x^40: 120000 to the power 40 overflows single precision (Overflow)",
                    ""},
        FailureCase{"ScatterOfOneColumn",
                    {"rain.txt"},
                    oneColumn,
                    "2\r",
                    "hiscat: rain.txt: the numbers ran out: a scatter plot reads two a row, and the file holds 3 "
                    "numbers for 3 rows (Input past end of file)",
                    ""},
        FailureCase{"NumberTooLarge",
                    {"rain.txt"},
                    tooLarge,
                    "\r",
                    "hiscat: rain.txt: line 2: 4E+39 is too large for single precision (Overflow)",
                    ""},
        FailureCase{"SuffixThatDoesNotFit",
                    {"rain.txt"},
                    pointWithPercent,
                    "\r",
                    "hiscat: rain.txt: line 2: 1.5% does not fit the type its suffix names (Type mismatch)",
                    ""},
        FailureCase{"LineTooLong",
                    {"rain.txt"},
                    longLine,
                    "\r",
                    "hiscat: rain.txt: line 2: the line is longer than 32767 bytes (String too long)",
                    ""},
        FailureCase{"EmptyFile",
                    {"rain.txt"},
                    empty,
                    "\r\r",
                    "hiscat: rain.txt: no rows to draw: the file is empty or its first line is blank (Overflow)",
                    ""},
        FailureCase{"AllValuesEqual",
                    {"rain.txt"},
                    allEqual,
                    "\r\r",
                    "hiscat: rain.txt: all 3 x values are 5: a histogram needs values that differ (Overflow)",
                    ""},
        FailureCase{"OneRowScatter",
                    {"rain.txt"},
                    oneRow,
                    "2\r\r\r",
                    "hiscat: rain.txt: the file holds one row: a scatter plot needs x values that differ (Overflow)",
                    ""},
        // Opened by the name as given and named so on standard error, though
        // the screen shows a '?' for the euro sign.
        FailureCase{"NameBeyondTheCodePage",
                    {"na\xc3\xafve\xe2\x82\xac.txt"},
                    euroName,
                    "\r\r",
                    "hiscat: na\xc3\xafve\xe2\x82\xac.txt: all 2 x values are 5: a histogram needs values that "
                    "differ (Overflow)",
                    ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TrapEndingOnTheTerminal, TheLineFollowsTheRestoredScreen) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {"rain.txt"});
  // Standard error goes to the same terminal as the screen, so the order of the two can be seen in
  // one stream of output.
  options.errorsToTerminal = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  EXPECT_EQ(session.output().find("hiscat:"), std::string::npos);
  session.send(Enter);
  expectCleanEnd(session, 2);
  // Ends in CR LF, where the pipe cases have a bare LF, because the restored terminal adds the CR
  // on output.
  const std::string line = "hiscat: rain.txt: No such file or directory\r\n";
  const std::string& output = session.output();
  // Guards the subtraction below, which would wrap around if the output were shorter than the
  // line.
  ASSERT_GE(output.size(), line.size());
  EXPECT_EQ(output.substr(output.size() - line.size()), line) << "the last bytes";
  // Here find gives the first occurrence. Since that is also the one at the very end, the line was
  // written once.
  EXPECT_EQ(output.find("hiscat:"), output.size() - line.size()) << "nothing on standard error before the end";
  // Below the message, where the shell would go on.
  ScreenPicture expected = withNotFound(plotMenu(), 18, "RAIN.TXT");
  // The message stands on row 18, so the line lands on row 19 and its newline leaves the cursor at
  // the start of row 20.
  expected.text(19, 1, "hiscat: rain.txt: No such file or directory").cursorAt(20, 1);
  EXPECT_TRUE(expected.matches(session)) << expected.differences(session);
}

TEST(NameBeyondTheCodePage, ShowsAQuestionMarkForWhatItLacks) {
  TempDir dir;
  PtySession session(hiscat(dir, {"na\xc3\xafve\xe2\x82\xac.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  // The letters are shown upper-cased except the i with diaeresis, which stays as it is, and the
  // euro sign turns into a question mark. Standard error below still has the bytes as given.
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "NA\xc3\xafVE?.TXT"), "after the menu"));
  expectCleanEnd(session, 2);
  EXPECT_EQ(session.errorOutput(), "hiscat: na\xc3\xafve\xe2\x82\xac.txt: No such file or directory\n");
}

// The endings of a run that did not fail: status 0, nothing on standard error.
TEST(OrdinaryEndings, AreStatus0AndQuiet) {
  TempDir dir;
  dir.write("data.txt", numberLines({1, 2, 4}));
  {
    SCOPED_TRACE("closing screen");
    PtySession session(hiscat(dir, {"data.txt"}));
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    // Three Enters sent together: for the plot menu, for the x menu, and for the prompt at the
    // panel.
    session.send("\r\r\r");
    EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
    expectCleanEnd(session, 0);
    EXPECT_EQ(session.errorOutput(), "");
  }
  for (const char* help : {"-h", "-H", "/?"}) {
    SCOPED_TRACE(help);
    PtySession session(hiscat(dir, {help}));
    EXPECT_TRUE(showsScreen(session, helpScreen(), "of help"));
    expectCleanEnd(session, 0);
    EXPECT_EQ(session.errorOutput(), "");
  }
  {
    SCOPED_TRACE("break key");
    PtySession session(hiscat(dir, {"data.txt"}));
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send(CtrlC);
    // The row of the break's message depends on where the cursor was, so all 24 rows are searched.
    ASSERT_TRUE(session.waitFor([&] {
      for (int row = 1; row <= 24; ++row) {
        if (session.row(row).find("Hit any key to return to system") != std::string::npos) return true;
      }
      return false;
    }));
    // Sent after the message has been seen, because keys typed before it do not count.
    session.send("x");
    expectCleanEnd(session, 0);
    EXPECT_EQ(session.errorOutput(), "");
  }
  {
    SCOPED_TRACE("end of input");
    SessionOptions options = hiscat(dir, {"data.txt"});
    // With the keys on a pipe, closeInput can end the input while the terminal stays open for the
    // screen and the checks on it.
    options.inputFromPipe = true;
    PtySession session(options);
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.closeInput();
    expectCleanEnd(session, 0);
    EXPECT_EQ(session.errorOutput(), "");
  }
}

// Data read but probably not meant: after the plot, a line on standard
// error for each, naming its line; the screen and the status are a plot's.
TEST(DataNotes, FollowThePlotOnStandardError) {
  TempDir dir;
  dir.write("data.txt", "date\n1\n2 3\n4\n\n9\n");
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\r");
  ASSERT_TRUE(session.waitFor([&] { return session.row(15).find("n = 4") != std::string::npos; })) << "the panel";
  // The panel is up and the data has been read, so the notes are already due; they must be held
  // until the terminal is given back.
  EXPECT_EQ(session.errorOutput(), "") << "nothing while the program has the terminal";
  session.send("\r");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
  EXPECT_EQ(session.errorOutput(),
            "hiscat: data.txt: line 1: \"date\" read as 0 (a header? -H leaves it out)\n"
            "hiscat: data.txt: line 3: 2 numbers, and a histogram reads one a row\n"
            "hiscat: data.txt: line 4: not read, nor any line after it: the numbers for the 4 rows were all read "
            "before it\n"
            "hiscat: data.txt: line 6: not read, nor any line after it: the blank line 5 ends the rows\n");
}

// However a run that drew its plot ends afterwards, the notes follow it;
// one that ends before its plot is shown leaves none.
struct PanelEnding {
  const char* name;
  // Brings the run to its end, from the panel or from the plot menu, whichever notes selects.
  void (*end)(PtySession&);
  int signal;  // ends by this signal; 0: exit status 0
  // Decides two things in the test: whether the plot is drawn before end is called, and whether
  // the note is expected on standard error.
  bool notes;
};

void PrintTo(const PanelEnding& c, std::ostream* os) { *os << c.name; }

// Returns void because ASSERT_TRUE needs that. A failure leaves this function but not its caller,
// which goes on to send its key or close the input; the test is marked as failed all the same.
void waitForBreakMessage(PtySession& session) {
  ASSERT_TRUE(session.waitFor([&] {
    for (int row = 1; row <= 24; ++row) {
      if (session.row(row).find("Hit any key to return to system") != std::string::npos) return true;
    }
    return false;
  })) << "no break message";
}

class NotesAfterThePanel : public ::testing::TestWithParam<PanelEnding> {};

TEST_P(NotesAfterThePanel, FollowEveryEnding) {
  const PanelEnding& c = GetParam();
  TempDir dir;
  // The header reads as 0, which gives four rows and exactly one note, so that each ending has the
  // same single line to show.
  dir.write("data.txt", "date\n1\n2\n4\n");
  SessionOptions options = hiscat(dir, {"data.txt"});
  // Set for all the cases, since some of them end the run by closing the input.
  options.inputFromPipe = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  if (c.notes) {
    session.send("\r");
    ASSERT_TRUE(session.waitFor([&] { return session.row(15).find("n = 4") != std::string::npos; })) << "the panel";
  }
  c.end(session);
  // A run ended by a signal has no exit status to compare, so the signal and the state of the
  // terminal are checked separately.
  if (c.signal != 0) {
    EXPECT_TRUE(endsBySignal(session, c.signal));
    EXPECT_TRUE(terminalRestored(session));
  } else {
    expectCleanEnd(session, 0);
  }
  EXPECT_EQ(session.errorOutput(),
            c.notes ? "hiscat: data.txt: line 1: \"date\" read as 0 (a header? -H leaves it out)\n" : "");
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// PanelEnding. SIGINT behaves as the break key does, with a message, a wait for a key and status
// 0, while SIGTERM and SIGHUP end the run by the signal itself.
INSTANTIATE_TEST_SUITE_P(
    Endings, NotesAfterThePanel,
    ::testing::Values(PanelEnding{"Key", [](PtySession& s) { s.send("q"); }, 0, true},
                      PanelEnding{"EndOfInput", [](PtySession& s) { s.closeInput(); }, 0, true},
                      PanelEnding{"BreakKeyThenKey",
                                  [](PtySession& s) {
                                    s.send(CtrlC);
                                    waitForBreakMessage(s);
                                    s.send("q");
                                  },
                                  0, true},
                      PanelEnding{"BreakKeyThenEndOfInput",
                                  [](PtySession& s) {
                                    s.send(CtrlC);
                                    waitForBreakMessage(s);
                                    s.closeInput();
                                  },
                                  0, true},
                      PanelEnding{"Sigint",
                                  [](PtySession& s) {
                                    s.signal(SIGINT);
                                    waitForBreakMessage(s);
                                    s.send("q");
                                  },
                                  0, true},
                      PanelEnding{"Sigterm", [](PtySession& s) { s.signal(SIGTERM); }, SIGTERM, true},
                      PanelEnding{"Sighup", [](PtySession& s) { s.signal(SIGHUP); }, SIGHUP, true},
                      // Before the plot: at the plot menu.
                      PanelEnding{"MenuEndOfInput", [](PtySession& s) { s.closeInput(); }, 0, false},
                      PanelEnding{"MenuBreakKey",
                                  [](PtySession& s) {
                                    s.send(CtrlC);
                                    waitForBreakMessage(s);
                                    s.send("q");
                                  },
                                  0, false},
                      PanelEnding{"MenuSigterm", [](PtySession& s) { s.signal(SIGTERM); }, SIGTERM, false}),
    [](const auto& p) { return std::string(p.param.name); });

// No terminal at all (keys from a pipe, plain text to a file): an ending
// signal at the panel still leaves the notes.
TEST(NotesAfterThePanelInPlainText, FollowAnEndingSignal) {
  TempDir dir;
  dir.write("data.txt", "date\n1\n2\n4\n");
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  // exec puts the program in the shell's place, so the signal sent below reaches the program and
  // its ending is the one the session sees, not bash's.
  options.args = {"-c", "exec " + std::string(HISCAT_BINARY) + " data.txt > out.txt"};
  options.inputFromPipe = true;
  PtySession session(options);
  // There is no screen to wait for, so the answer is sent at once and waits in the pipe until the
  // program reads it.
  session.send("\r");
  const fs::path out = dir.path() / "out.txt";
  // The terminal has no part in it: the file is watched instead.
  auto panelWritten = [&] {
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("n = 4") != std::string::npos;
  };
  const auto deadline = std::chrono::steady_clock::now() + defaultDeadline();
  while (!panelWritten() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Looks once more after the loop, so a panel written during the last sleep still counts. The
  // signal must come after the panel, as a run ended before its plot leaves no notes.
  ASSERT_TRUE(panelWritten()) << "the panel";
  session.signal(SIGTERM);
  EXPECT_TRUE(endsBySignal(session, SIGTERM));
  EXPECT_EQ(session.errorOutput(), "hiscat: data.txt: line 1: \"date\" read as 0 (a header? -H leaves it out)\n");
}

// A plot that cannot be written is a failed run, not a success: status 2
// and one line, wherever the write failed.
TEST(FullDisk, IsStatus2WithOneLine) {
  TempDir dir;
  // /dev/full refuses writes with "No space left on device". The commands cover a plot with its
  // keys from a pipe, the same file with the keys from the terminal, and the version line. In the
  // pipeline the shell reports the status of the last command, which is the program and not
  // printf.
  for (const std::string& command :
       {"printf '\\r2\\r' | " + std::string(HISCAT_BINARY) + " " + HISCAT_EXAMPLES_DIR + "/visitors.txt > /dev/full",
        std::string(HISCAT_BINARY) + " " + HISCAT_EXAMPLES_DIR + "/visitors.txt > /dev/full",
        std::string(HISCAT_BINARY) + " --version > /dev/full"}) {
    SCOPED_TRACE(command);
    SessionOptions options = hiscat(dir, {});
    options.program = "/bin/bash";
    options.args = {"-c", command};
    PtySession session(options);
    expectCleanEnd(session, 2);
    EXPECT_EQ(session.errorOutput(), "hiscat: standard output: No space left on device\n");
  }
}

TEST(Version, PrintsTheBuildsVersionAndLeavesTheTerminalAlone) {
  TempDir dir;
  for (const char* asked : {"--version", "--VERSION"}) {
    SCOPED_TRACE(asked);
    PtySession session(hiscat(dir, {asked}));
    expectCleanEnd(session, 0);
    // The whole output is compared, so a single escape sequence for the screen would fail the
    // test.
    EXPECT_EQ(session.output(), std::string("hiscat ") + HISCAT_VERSION + "\r\n");
    EXPECT_EQ(session.errorOutput(), "");
  }
  // Even where a run would be refused.
  PtySession small(hiscat(dir, {"--version"}, 20, 70));
  expectCleanEnd(small, 0);
  EXPECT_EQ(small.output(), std::string("hiscat ") + HISCAT_VERSION + "\r\n");
}

TEST(Refusal, IsStatus1WithItsLineAndNothingDrawn) {
  TempDir dir;
  // One row short of the minimum while the width just suffices. The arguments are rows, then
  // columns; the message names them the other way round, as 80 x 23.
  PtySession session(hiscat(dir, {"data.txt"}, 23, 80));
  expectCleanEnd(session, 1);
  EXPECT_EQ(session.errorOutput(),
            "hiscat: needs a terminal of at least 80 columns and 24 rows (this one is 80 x 23); enlarge the "
            "window, or write the plot as text: hiscat -p h FILE > plot.txt\n");
  EXPECT_EQ(session.output(), "");
}

// A start that never reaches the program is told as such by the harness,
// not taken for a program that ended on a blank screen.
TEST(Harness, AStartThatFailsSaysWhy) {
  struct Case {
    const char* program;
    const char* workDir;
    bool jobControl;
    std::string says;
  };
  // A program that does not exist is tried with and without job control, and must be reported
  // alike. The last case has a real program but a directory that does not exist, and its message
  // has to name the directory.
  const Case cases[] = {
      {"/nonexistent/hiscat", "", false, "exec of /nonexistent/hiscat failed: No such file or directory"},
      {"/nonexistent/hiscat", "", true, "exec of /nonexistent/hiscat failed: No such file or directory"},
      {HISCAT_BINARY, "/nonexistent", false, "could not be started in /nonexistent: No such file or directory"},
  };
  for (const Case& c : cases) {
    SessionOptions options;
    options.program = c.program;
    options.workDir = c.workDir;
    options.jobControl = c.jobControl;
    try {
      PtySession session(options);
      // Reached when the constructor did not throw, which means the harness took a failed start
      // for a running session.
      ADD_FAILURE() << c.program << " in " << c.workDir << " started";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace hiscat::e2e
