// The plot menu through the real program: shown at once for a file name,
// asked again after an answer it does not take, "Redo from start" and the
// window's scroll when that repeats.

#include <gtest/gtest.h>

#include <string>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

TEST(PlotMenu, IsShownAtOnceForAFileNameAndAgainAfterAnotherAnswer) {
  TempDir dir;
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  EXPECT_TRUE(session.cursorVisible());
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
  redo.cursorAt(19, 3);
  ASSERT_TRUE(showsScreen(session, redo, "after 1,2"));
  session.send(Enter);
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
  ASSERT_TRUE(session.waitFor([&] { return session.cursor() == CursorPosition{19, 3}; }));
  session.send("1,2\r");
  ASSERT_TRUE(session.waitFor([&] { return session.cursor() == CursorPosition{22, 3}; }));
  session.send("1,2\r");
  // The screen before the scroll, every row then moved up by one.
  ScreenPicture before = plotMenu("1,2");
  before.text(18, 1, "Redo from start").text(19, 1, "? 1,2");
  before.text(21, 1, "Redo from start").text(22, 1, "? 1,2");
  before.text(24, 1, "Redo from start");
  ScreenPicture scrolled;
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) scrolled.put(row - 1, column, before.at(row, column));
  }
  scrolled.text(24, 1, "? ");
  scrolled.cursorAt(24, 3);
  EXPECT_TRUE(showsScreen(session, scrolled, "after the third rejected answer"));
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] { return session.row(24).rfind("Hit any key", 0) == 0; }))
      << "row 23: |" << session.row(23) << "|\nrow 24: |" << session.row(24) << "|";
  session.send(Enter);
  expectCleanEnd(session, 0);
}

}  // namespace
}  // namespace hiscat::e2e
