#include "term/terminal_answers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hiscat {
namespace {

// Only the cursor's shape and the device attributes are asked, and nothing
// of a colour is ever sent: no OSC string, no SGR colour.
TEST(TerminalAnswers, TheQuestionsAndTheEnterBytesHoldNoColour) {
  EXPECT_EQ(TerminalQuestions, "\x1bP$q q\x1b\\\x1b[c");
  EXPECT_EQ(EnterBytes, "\x1b[?7l");
  for (const std::string_view bytes : {TerminalQuestions, EnterBytes}) {
    EXPECT_EQ(bytes.find("\x1b]"), std::string_view::npos);
  }
}

// Nothing answered: the terminal's own shape (DECSCUSR 0).
TEST(TerminalAnswers, WithoutAnswersTheTerminalsOwnShape) {
  const TerminalAnswers answers;
  EXPECT_FALSE(answers.complete());
  EXPECT_EQ(answers.cursorStyle(), std::nullopt);
  EXPECT_EQ(answers.restoreBytes(), "\x1b(B\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h");
}

TEST(TerminalAnswers, TheShapeIsSetBackExactly) {
  struct Case {
    std::vector<std::string> reports;
    char style;  // the DECSCUSR number sent back
  };
  const Case cases[] = {
      {{"\x1bP1$r2 q\x1b\\"}, '2'},
      {{"\x1bP1$r0 q\x1b\\"}, '0'},
      {{"\x1bP1$r6 q\x1b\\"}, '6'},
      {{"\x1bP1$r4 q\a"}, '4'},  // BEL-ended
      // Not known, or not an answer to what was asked: the reset.
      {{"\x1bP0$r\x1b\\"}, '0'},
      {{"\x1bP1$r7 q\x1b\\"}, '0'},
      {{"\x1bP1$r0;1m\x1b\\"}, '0'},
      {{"\x1bP1$r22 q\x1b\\"}, '0'},
      {{"\x1bP1$r2 q"}, '0'},  // no ending
      // A colour told anyway (a terminal answering what others asked) changes nothing.
      {{"\x1b]12;rgb:cccc/cccc/cccc\a"}, '0'},
      {{"\x1b]10;rgb:0000/0000/0000\a", "\x1bP1$r3 q\x1b\\"}, '3'},
  };
  for (const Case& c : cases) {
    TerminalAnswers answers;
    for (const std::string& report : c.reports) answers.take(report);
    const std::string restore = std::string("\x1b(B\x1b[0m\x1b[?7h\x1b[") + c.style + " q\x1b[?25h";
    EXPECT_EQ(answers.restoreBytes(), restore) << c.reports.front();
    EXPECT_FALSE(answers.complete());
  }
}

TEST(TerminalAnswers, TheShapeThenTheDeviceAttributes) {
  TerminalAnswers answers;
  answers.take("\x1bP1$r4 q\x1b\\");
  EXPECT_FALSE(answers.complete());
  answers.take("\x1b[?64;1;2;6;22c");
  EXPECT_TRUE(answers.complete());
  EXPECT_EQ(answers.cursorStyle(), 4);
  EXPECT_EQ(answers.restoreBytes(), "\x1b(B\x1b[0m\x1b[?7h\x1b[4 q\x1b[?25h");

  // The device attributes alone: complete, the shape not told.
  TerminalAnswers attributesOnly;
  attributesOnly.take("\x1b[?1;2c");
  EXPECT_TRUE(attributesOnly.complete());
  EXPECT_EQ(attributesOnly.cursorStyle(), std::nullopt);
}

}  // namespace
}  // namespace hiscat
