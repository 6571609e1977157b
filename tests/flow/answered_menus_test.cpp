// Menus answered on the command line (-p, -x, -y), and the plot written
// without a terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/command_line.hpp"
#include "flow/run_driver.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

using testing::MemoryFiles;
using testing::screenText;
using testing::VirtualTerminal;

std::string lines(std::initializer_list<const char*> values) {
  std::string text;
  for (const char* value : values) text += std::string(value) + "\r\n";
  return text;
}

// All positive: both menus offered.
const std::string Pairs = lines({"1, 40", "4, 9", "9, 25", "16, 1", "25, 100", "36, 2"});
// x has a 0, y a negative value: no menu at all.
const std::string PairsWithZero = lines({"0, 40", "4, -2.5", "9, 25", "16, 1"});
// x all positive, y with a negative value: only the x menu is offered.
const std::string PairsWithNegativeY = lines({"1, 40", "4, -3", "9, 25", "16, 1"});
const std::string Counts = lines({"1", "10", "100", "1000", "3", "30", "300"});
const std::string CountsWithText = lines({"5", "abc", "7", "12"});

struct Outcome {
  int status = -1;
  std::vector<std::string> errorLines;
  std::string screen;
  int presents = 0;
  // A frame waited for a typed answer (a menu or a prompt).
  bool answerAwaited = false;
  std::size_t keysLeft = 0;
};

class AnsweredMenus : public ::testing::Test {
 protected:
  AnsweredMenus() {
    files.add("pairs.txt", Pairs).add("zero.txt", PairsWithZero).add("counts.txt", Counts);
    files.add("text.txt", CountsWithText).add("negy.txt", PairsWithNegativeY);
  }

  // Runs hiscat with these words after keys; the script's end ends a wait.
  Outcome run(std::vector<std::string> words, std::string_view keys, bool toFile = false) {
    std::vector<const char*> argv{"hiscat"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    const ParsedCommandLine parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(parsed.error) << parsed.error->line;
    VirtualTerminal terminal;
    if (toFile) terminal.outputToFile();
    terminal.type(keys);
    Console console(terminal);
    Outcome outcome;
    try {
      runProgram(console, files, *parsed.commandLine, NameEncoding::CodePage);
    } catch (const ProgramExit& exit) {
      outcome.status = exit.status;
      outcome.errorLines = exit.errorLines;
    }
    outcome.screen = screenText(console.screen());
    outcome.presents = terminal.presents();
    for (const VirtualTerminal::Frame& frame : terminal.frames()) {
      if (frame.cursor != CursorShape::Hidden) outcome.answerAwaited = true;
    }
    outcome.keysLeft = terminal.keysLeft();
    return outcome;
  }

  MemoryFiles files;
};

TEST_F(AnsweredMenus, OptionsReachTheScreenTheKeysReach) {
  struct Case {
    std::vector<std::string> words;
    std::string_view keys;
  };
  const std::vector<Case> cases{
      {{"-p", "h", "-x", "none", "counts.txt"}, "1\r1\r"},
      {{"-p", "h", "-x", "log", "counts.txt"}, "\r2\r"},
      {{"--plot=histogram", "--x=ln", "counts.txt"}, "1\r3\r"},
      {{"-p", "h", "-x", "^0.5", "counts.txt"}, "\r4\r.5\r"},
      {{"-p", "s", "-x", "log", "-y", "^-1", "pairs.txt"}, "2\r2\r4\r-1\r"},
      {{"-p", "s", "-y", "ln", "-x", "none", "pairs.txt"}, "2\r\r3\r"},
      // No menu is offered: none is the only answer, and changes nothing.
      {{"-p", "s", "-x", "none", "-y", "none", "zero.txt"}, "2\r"},
      {{"-p", "h", "text.txt"}, "\r"},
  };
  for (const Case& c : cases) {
    const Outcome byKeys = run({c.words.back()}, c.keys);
    const Outcome byOptions = run(c.words, "");
    ASSERT_EQ(byKeys.status, ExitEnded) << c.keys;
    // Both wait at the panel, where the script ends.
    EXPECT_EQ(byOptions.status, ExitEnded) << c.words.front();
    EXPECT_EQ(byOptions.screen, byKeys.screen) << c.keys;
    EXPECT_NE(byOptions.screen.find("press ENTER to"), std::string::npos);
    // The answered menus were never shown: the only wait is the panel's.
    EXPECT_FALSE(byOptions.answerAwaited) << c.keys;
    EXPECT_TRUE(byKeys.answerAwaited);
  }
}

TEST_F(AnsweredMenus, AnUnansweredMenuIsShownOnATerminal) {
  const Outcome run1 = run({"-p", "s", "-x", "log", "pairs.txt"}, "");
  EXPECT_NE(run1.screen.find("transform y"), std::string::npos);
  const Outcome run2 = run({"-y", "log", "pairs.txt"}, "2\r");
  EXPECT_NE(run2.screen.find("transform x"), std::string::npos);
}

TEST_F(AnsweredMenus, AFailureAfterAnAnswerIsTheFailureAfterTheKeys) {
  const Outcome byKeys = run({"counts.txt"}, "\r4\r1E+30\r");
  const Outcome byOptions = run({"-p", "h", "-x", "^1E+30", "counts.txt"}, "");
  EXPECT_EQ(byKeys.status, ExitFailed);
  EXPECT_EQ(byOptions.status, ExitFailed);
  EXPECT_EQ(byOptions.errorLines, byKeys.errorLines);
  EXPECT_EQ(byOptions.errorLines.at(0), "hiscat: x^1E+30: 10 to the power 1E+30 overflows single precision (Overflow)");
}

TEST_F(AnsweredMenus, ATransformForAMenuNotOfferedFails) {
  struct Case {
    std::vector<std::string> words;
    std::string_view keys;
    std::string line;
  };
  const std::vector<Case> cases{
      {{"-p", "s", "-x", "log", "zero.txt"},
       "",
       "hiscat: zero.txt: --x=log needs every x value above 0; the smallest is 0"},
      {{"-p", "s", "--y=^2", "zero.txt"},
       "",
       "hiscat: zero.txt: --y=^2 needs every y value above 0; the smallest is -2.5"},
      // A histogram reads one number a row: 0, 40, 4, -2.5.
      {{"-x", "ln", "zero.txt"}, "\r", "hiscat: zero.txt: --x=ln needs every x value above 0; the smallest is -2.5"},
      // The histogram chosen at the menu has no y menu to answer.
      {{"-y", "log", "counts.txt"}, "\r", "hiscat: --y=log: a histogram has no y axis"},
      // Refused before the x menu is shown: no key is needed.
      {{"-p", "s", "-y", "^2", "negy.txt"},
       "",
       "hiscat: negy.txt: --y=^2 needs every y value above 0; the smallest is -3"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.words, c.keys);
    EXPECT_EQ(outcome.status, ExitFailed) << c.line;
    EXPECT_EQ(outcome.errorLines, std::vector<std::string>{c.line});
    EXPECT_NE(outcome.screen.find(" not found"), std::string::npos) << c.line;
  }
  // With the plot menu answered too, the trap's line is all the screen holds.
  EXPECT_EQ(run({"-p", "h", "-x", "log", "zero.txt"}, "").screen, "\nfile ZERO.TXT not found" + std::string(23, '\n'));
  // -y none asks nothing of a histogram.
  EXPECT_EQ(run({"-y", "none", "counts.txt"}, "\r\r").status, ExitEnded);
}

TEST_F(AnsweredMenus, WithoutATerminalThePlotIsWrittenAndTheRunEnds) {
  // Keys queued are never read: nothing waits.
  const Outcome written = run({"-p", "h", "text.txt"}, "q", true);
  EXPECT_EQ(written.status, ExitEnded);
  EXPECT_EQ(written.presents, 0);  // main writes the one screen at the end
  EXPECT_EQ(written.keysLeft, 1u);
  EXPECT_EQ(written.screen, run({"-p", "h", "text.txt"}, "").screen);
  EXPECT_EQ(written.errorLines,
            std::vector<std::string>{"hiscat: text.txt: line 2: \"abc\" holds no number and was read as 0"});

  // An offered menu without its option takes Enter.
  const Outcome entered = run({"-p", "s", "-y", "log", "pairs.txt"}, "", true);
  EXPECT_EQ(entered.presents, 0);
  EXPECT_EQ(entered.screen, run({"pairs.txt"}, "2\r\r2\r").screen);
}

TEST_F(AnsweredMenus, WithoutATerminalTheOtherWaitsStay) {
  // No -p: every menu waits, as the keys script it.
  const Outcome menus = run({"-x", "log", "counts.txt"}, "", true);
  EXPECT_NE(menus.screen.find("histogram [enter]"), std::string::npos);
  // No file named: the prompt waits, and the panel after it.
  const Outcome prompted = run({"-p", "h"}, "counts.txt\r", true);
  EXPECT_NE(prompted.screen.find("press ENTER to"), std::string::npos);
  EXPECT_EQ(run({"-p", "h"}, "counts.txt\r\r", true).screen.find("HISCAT collapsed to DOS"), 14 * 1u);
}

}  // namespace
}  // namespace hiscat
