// Keys as terminal emulators other than xterm send them, through the built
// program: st's editing keys in its normal keypad mode, and keypad Enter as
// the LF that alacritty sends.

#include <gtest/gtest.h>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

TEST(EmulatorKeys, StEditingKeysAndKeypadEnterAnswerThePrompt) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  // Home, Delete, Insert, two letters, Right, Ctrl+End: "abcdef" becomes "XYb".
  session.send("abcdef");
  session.send("\x1b[H");
  session.send("\x1b[P");
  session.send("\x1b[4h");
  session.send("XY");
  session.send("\x1b[C");
  session.send("\x1b[J");
  ASSERT_TRUE(showsScreen(session, filePrompt("XYb"), "with the answer edited"));
  session.send("\n");
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\n");
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "XYB"), "after the menu"));
  expectCleanEnd(session, 2);
}

}  // namespace
}  // namespace hiscat::e2e
