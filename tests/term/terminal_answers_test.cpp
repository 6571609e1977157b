#include "term/terminal_answers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hiscat {
namespace {

TEST(TerminalAnswers, TheQuestionsInOrder) {
  EXPECT_EQ(TerminalQuestions,
            "\x1bP$q q\x1b\\"
            "\x1b]12;?\a"
            "\x1b]10;?\a"
            "\x1b]12;rgb:01/02/03\a"
            "\x1b]112\a"
            "\x1b]12;?\a"
            "\x1b[c");
  EXPECT_EQ(ProgramCursorColour, "\x1b]12;rgb:ff/aa/00\a");
  EXPECT_EQ(ProgramForeground, "\x1b]10;rgb:ff/aa/00\a");
  EXPECT_EQ(TerminalAnswers().enterBytes(), ProgramCursorColour);
}

// A terminal that tells its foreground and not its cursor colour (mlterm,
// which draws the cursor in that foreground): once every answer is in, the
// foreground lights the cursor too, and comes back exactly at the end.
TEST(TerminalAnswers, WithoutACursorColourTheForegroundLightsTheCursor) {
  TerminalAnswers answers;
  answers.take("\x1bP1$r2 q\x1b\\");
  answers.take("\x1b]10;rgb:0000/0000/0000\x1b\\");
  EXPECT_FALSE(answers.cursorByForeground());  // the cursor colour may still come
  EXPECT_EQ(answers.restoreBytes(), "\x1b]112\a\x1b(B\x1b[0m\x1b[2 q\x1b[?25h");
  answers.take("\x1b[?63;1;2c");
  EXPECT_TRUE(answers.cursorByForeground());
  EXPECT_EQ(answers.enterBytes(), "\x1b]12;rgb:ff/aa/00\a\x1b]10;rgb:ff/aa/00\a");
  EXPECT_EQ(answers.restoreBytes(), "\x1b]10;rgb:0000/0000/0000\a\x1b]112\a\x1b(B\x1b[0m\x1b[2 q\x1b[?25h");

  // Told the cursor colour too, the foreground is left alone.
  TerminalAnswers both;
  for (const char* report :
       {"\x1b]12;rgb:aaaa/aaaa/aaaa\a", "\x1b]10;rgb:0000/0000/0000\a", "\x1b]12;rgb:0101/0202/0303\a", "\x1b[?62c"}) {
    both.take(report);
  }
  EXPECT_FALSE(both.cursorByForeground());
  EXPECT_EQ(both.enterBytes(), ProgramCursorColour);
  EXPECT_EQ(both.restoreBytes(), "\x1b]12;rgb:aaaa/aaaa/aaaa\a\x1b(B\x1b[0m\x1b[0 q\x1b[?25h");
}

// Nothing answered: the terminal's own colour (OSC 112) and shape
// (DECSCUSR 0), every OSC string ended by BEL.
TEST(TerminalAnswers, WithoutAnswersTheTerminalsOwnColourAndShape) {
  const TerminalAnswers answers;
  EXPECT_FALSE(answers.complete());
  EXPECT_EQ(answers.restoreBytes(), "\x1b]112\a\x1b(B\x1b[0m\x1b[0 q\x1b[?25h");
}

TEST(TerminalAnswers, TheAnswersAreSetBackExactly) {
  struct Case {
    std::vector<std::string> reports;
    std::string restore;
  };
  const std::string reset = "\x1b]112\a\x1b(B\x1b[0m\x1b[0 q\x1b[?25h";
  const Case cases[] = {
      {{"\x1bP1$r2 q\x1b\\"}, "\x1b]112\a\x1b(B\x1b[0m\x1b[2 q\x1b[?25h"},
      {{"\x1bP1$r0 q\x1b\\"}, reset},
      {{"\x1bP1$r6 q\x1b\\"}, "\x1b]112\a\x1b(B\x1b[0m\x1b[6 q\x1b[?25h"},
      // OSC 112 ignored (st): the probe is still set after it, and the colour
      // told at first is set back.
      {{"\x1b]12;rgb:cccc/cccc/cccc\a", "\x1b]12;rgb:0101/0202/0303\a"},
       "\x1b]12;rgb:cccc/cccc/cccc\a\x1b(B\x1b[0m\x1b[0 q\x1b[?25h"},
      {{"\x1b]12;rgb:00/aa/aa\x1b\\", "\x1b]12;rgb:01/02/03\x1b\\"},
       "\x1b]12;rgb:00/aa/aa\a\x1b(B\x1b[0m\x1b[0 q\x1b[?25h"},
      // OSC 112 understood (xterm, alacritty, kitty, VTE): it is the way back,
      // which keeps a colour that follows the text's.
      {{"\x1b]12;rgb:0000/0000/0000\a", "\x1b]12;rgb:0000/0000/0000\a"}, reset},
      // Only one answer: not known whether OSC 112 works, it is sent.
      {{"\x1b]12;rgb:cccc/cccc/cccc\a"}, reset},
      // Not known, or not an answer to what was asked: the resets.
      {{"\x1bP0$r\x1b\\"}, reset},
      {{"\x1bP1$r7 q\x1b\\"}, reset},
      {{"\x1bP1$r0;1m\x1b\\"}, reset},
      {{"\x1b]11;rgb:0000/0000/0000\a", "\x1b]11;rgb:0101/0202/0303\a"}, reset},
      {{"\x1b]12;?\a", "\x1b]12;rgb:0101/0202/0303\a"}, reset},
      {{"\x1b]12;\a", "\x1b]12;rgb:0101/0202/0303\a"}, reset},
      // A colour that could end the string or start another is never sent back.
      {{"\x1b]12;rgb:ff;2;x\a", "\x1b]12;rgb:0101/0202/0303\a"}, reset},
      {{"\x1b]12;red\x07\x1b[2J\a", "\x1b]12;rgb:0101/0202/0303\a"}, reset},
  };
  for (const Case& c : cases) {
    TerminalAnswers answers;
    for (const std::string& report : c.reports) answers.take(report);
    EXPECT_EQ(answers.restoreBytes(), c.restore) << c.restore;
    EXPECT_FALSE(answers.complete());
  }
}

TEST(TerminalAnswers, BothAnswersThenTheDeviceAttributes) {
  TerminalAnswers answers;
  answers.take("\x1bP1$r4 q\x1b\\");
  answers.take("\x1b]12;rgb:aaaa/aaaa/aaaa\x1b\\");
  answers.take("\x1b]12;rgb:0101/0202/0303\x1b\\");
  EXPECT_FALSE(answers.complete());
  answers.take("\x1b[?64;1;2;6;22c");
  EXPECT_TRUE(answers.complete());
  EXPECT_EQ(answers.cursorStyle(), 4);
  EXPECT_EQ(answers.cursorColour(), "rgb:aaaa/aaaa/aaaa");
  EXPECT_EQ(answers.restoreBytes(), "\x1b]12;rgb:aaaa/aaaa/aaaa\a\x1b(B\x1b[0m\x1b[4 q\x1b[?25h");
}

}  // namespace
}  // namespace hiscat
