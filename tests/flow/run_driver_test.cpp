/*
 * Runs the whole program against scripted keys, in-memory files and a modelled screen, then
 * compares rows of that screen with the expected picture. A test queues its keys and files first,
 * because runProgram does not come back between keys; it ends by throwing ProgramExit, whose
 * status and error lines the fixture checks and keeps. The runs go from help and the file prompt
 * through the plot menu to a failure or the closing screen. The last tests draw the frames
 * directly on a console, without a run.
 */
#include "flow/run_driver.hpp"

#include <gtest/gtest.h>

#include "console/frames.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

using testing::MemoryFiles;
using testing::screenRow;
using testing::screenText;
using testing::VirtualTerminal;

class RunDriver : public ::testing::Test {
 protected:
  // Runs the program until it ends; end of the script also ends it.
  void run(std::string_view tail, int expectedStatus = ExitEnded) {
    try {
      runProgram(console, files, tail);
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, expectedStatus);
      errorLines = exit.errorLines;
      return;
    }
  }
  std::string row(int n) const { return screenRow(console.screen(), n); }

  // console is built from keys, and members are built in the order declared, so keys must stay
  // above it.
  VirtualTerminal keys;
  Console console{keys};
  MemoryFiles files;
  std::vector<std::string> errorLines;
};

// The help screen, whole, rows 1 to 19.
const char* const HelpRows[] = {
    "",
    "",
    "",
    "",
    "",
    "  ╔══════════════════════════════════════════════╗",
    "  ║ HISCAT 2.2          free software, no rights ║",
    "  ║                                              ║",
    "  ║      histogram and scatter plot viewer       ║",
    "  ║──────────────────────────────────────────────║",
    "  ║   syntax: HISCAT [[path\\]filename] [/?|-h]   ║",
    "  ║                                              ║",
    "  ║ input file: should be an ASCII file with one ║",
    "  ║ or two columns; max column size is 1500 rows ║",
    "  ║                                              ║",
    "  ║ x or y can be transformed: log, ln, x^a, y^b ║",
    "  ╚══════════════════════════════════════════════╝",
    "",
    "",
};

void expectHelpScreen(const Screen& screen) {
  // Screen rows count from 1 and the array from 0. A blank row comes back as an empty string, so
  // the empty entries also prove that nothing stands above or just below the box.
  for (int row = 1; row <= 19; ++row) {
    EXPECT_EQ(screenText(screen, row, row), HelpRows[row - 1]) << "row " << row;
  }
  EXPECT_EQ(screen.cursorRow(), 20);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(RunDriver, HelpFromEachTail) {
  for (std::string_view tail : {"-h", "-H", "/?", "   -h"}) {
    // Each tail gets a terminal and a console of its own, so a help screen left by the tail before
    // cannot satisfy the check.
    VirtualTerminal quiet;
    Console helpConsole{quiet};
    EXPECT_THROW(runProgram(helpConsole, files, tail), ProgramExit);
    expectHelpScreen(helpConsole.screen());
  }
}

TEST_F(RunDriver, HelpFromTheFilePrompt) {
  keys.type("h").enter();
  run("");
  expectHelpScreen(console.screen());
  EXPECT_EQ(files.opens(), 0);
}

TEST_F(RunDriver, FilePromptAsksAgainOnABlankAnswer) {
  keys.type("   ").enter();
  run("");
  // The second prompt waits with an empty answer; the script has ended.
  EXPECT_EQ(screenText(console.screen(), 6, 20),
            "                ╔═════════════════════════════════════════════╗\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║           file to plot (h: help)            ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║           ?                                 ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ╚═════════════════════════════════════════════╝");
  // Typed blanks look the same on the screen as an empty answer, so the picture alone cannot show
  // a second prompt; the number of presents is checked as well.
  EXPECT_EQ(keys.presents() > 1, true);
}

TEST_F(RunDriver, CapitalHIsAFileNameAndThePlotMenuFollows) {
  // At the prompt H is a name, although -H in the tail is help. No such file was added, yet the
  // run ends with the script and not with ExitFailed, as the menu comes before the file is opened.
  keys.type("H").enter();
  run("");
  EXPECT_EQ(screenText(console.screen(), 10, 11),
            "                ║      histogram [enter]               1      ║\n"
            "                ║      scatter plot                    2      ║");
}

TEST_F(RunDriver, PlotMenuShowsAgainForOtherAnswers) {
  keys.type("3").enter().type("x").enter();
  run("DATA.TXT");
  // Redrawn from a clear screen: the answers are gone.
  EXPECT_EQ(screenText(console.screen(), 16, 16), "                ║      ?                                      ║");
  // The frame closes on row 20, and the last four newlines lead to the blank rows 21 to 24. Row
  // 18, where a missing file would be reported, is blank too, though DATA.TXT was never added.
  EXPECT_EQ(screenText(console.screen(), 17, 24),
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ║                                             ║\n"
            "                ╚═════════════════════════════════════════════╝\n\n\n\n");
}

TEST_F(RunDriver, MissingFileIsReportedBelowTheMenu) {
  keys.enter();
  run("missing.txt", ExitFailed);
  EXPECT_EQ(errorLines, std::vector<std::string>{"hiscat: missing.txt: cannot be opened (File not found)"});
  // The message starts at column 1 of row 18 and runs over the left border at column 17; the right
  // border at column 63 stays. The screen shows the name in capitals, the error line as it was
  // typed.
  EXPECT_EQ(screenText(console.screen(), 16, 19),
            "                ║      ?                                      ║\n"
            "                ║                                             ║\n"
            "file MISSING.TXT not found                                    ║\n"
            "                ║                                             ║");
  EXPECT_EQ(console.screen().cursorRow(), 19);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(RunDriver, FailureMessageUpperCasesTheTypedName) {
  // The first Enter ends the name, the second takes the histogram, the menu's default.
  keys.type("nope.dat").enter().enter();
  run("", ExitFailed);
  EXPECT_EQ(row(18).substr(0, 24), "file NOPE.DAT not found ");
}

TEST_F(RunDriver, ClosingScreenAfterThePanelKey) {
  std::string numbers;
  for (int i = 1; i <= 11; ++i) numbers += std::to_string(i) + "\r\n";
  files.add("Eleven.txt", numbers);
  keys.enter().enter().type("q");
  run("Eleven.txt");  // opened as typed, not upper-cased
  // Fourteen newlines put the text on row 15. The other rows are compared as blank, so neither the
  // plot nor the panel may leave anything behind.
  EXPECT_EQ(screenText(console.screen(), 1, 24),
            "\n\n\n\n\n\n\n\n\n\n\n\n\n\nHISCAT collapsed to DOS\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(console.screen().cursorRow(), 20);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
  EXPECT_EQ(files.opens(), 2);
}

TEST(Frames, MenuFrameWritesOnlyItsBorder) {
  VirtualTerminal keys;
  Console console{keys};
  console.clearScreen();
  console.moveTo(12, 30);
  console.writeText("inside");
  drawFrame(console, MenuFrame);
  drawFrame(console, MenuFrame);
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.cell(6, 17).code, 201);
  EXPECT_EQ(screen.cell(6, 63).code, 187);
  EXPECT_EQ(screen.cell(20, 17).code, 200);
  EXPECT_EQ(screen.cell(20, 63).code, 188);
  for (int column = 18; column <= 62; ++column) {
    EXPECT_EQ(screen.cell(6, column).code, 205);
    EXPECT_EQ(screen.cell(20, column).code, 205);
  }
  for (int row = 7; row <= 19; ++row) {
    EXPECT_EQ(screen.cell(row, 17).code, 186);
    EXPECT_EQ(screen.cell(row, 63).code, 186);
  }
  // Offset 17 is column 18, the first inside the border, and 45 cells reach column 62. The text
  // began at column 30, hence 12 blanks, 6 letters and 27 blanks.
  EXPECT_EQ(screen.rowText(12).substr(17, 45), std::string(12, ' ') + "inside" + std::string(27, ' '));
  EXPECT_EQ(screen.cursorRow(), 21);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Frames, PlotAndPanelFramesNeitherTouchNorScroll) {
  VirtualTerminal keys;
  Console console{keys};
  console.clearScreen();
  console.writeText("top row");
  drawFrame(console, PlotFrame);
  drawFrame(console, PanelFrame);
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.rowText(1).substr(0, 7), "top row");
  // Column 55 is the gap between the two frames. It stays blank on these 24 rows, and the text
  // still on row 1 shows that drawing down to row 23 did not scroll.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.cell(row, 55).code, ' ') << row;
  EXPECT_EQ(screen.cell(23, 2).code, 200);
  EXPECT_EQ(screen.cell(23, 78).code, 188);
}

}  // namespace
}  // namespace hiscat
