// The cursor colour: set light with the first bytes a run writes, so that
// terminals drawing the cursor in their default foreground show it on the
// black screen, and given back at the end. Before it the terminal is asked
// for its cursor's shape and colour; libvterm tells the shape (a blinking
// block), which comes back at the end, and not the colour, which is given
// back with OSC 112. libvterm, like the Linux console, swallows the OSC
// strings: the screens stay exactly the program's.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

constexpr char Questions[] = "\x1bP$q q\x1b\\\x1b]12;?\a\x1b]10;?\a\x1b]12;rgb:01/02/03\a\x1b]112\a\x1b]12;?\a\x1b[c";
constexpr char SetCursorColour[] = "\x1b]12;rgb:ff/aa/00\a";
constexpr char ResetCursorColour[] = "\x1b]112\a";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CursorColour, IsSetFirstAndGivenBackAtTheEnd) {
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  endWithBreak(session);
  const std::string& output = session.output();
  EXPECT_TRUE(output.starts_with(std::string(Questions) + SetCursorColour));
  EXPECT_EQ(count(output, Questions), 1u);
  EXPECT_EQ(count(output, SetCursorColour), 1u);
  EXPECT_TRUE(output.ends_with(std::string(ResetCursorColour) + "\x1b(B\x1b[0m\x1b[1 q\x1b[?25h"));
  EXPECT_EQ(count(output, ResetCursorColour), 1u + 1u);  // the questions try it once
}

// A signal that ends the program gives the colour back from its handler.
TEST(CursorColour, IsGivenBackBeforeASignalEndsTheProgram) {
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.signal(SIGTERM);
  EXPECT_TRUE(endsBySignal(session, SIGTERM));
  EXPECT_NE(session.output().find(ResetCursorColour), std::string::npos);
}

}  // namespace
}  // namespace hiscat::e2e
