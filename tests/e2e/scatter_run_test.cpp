// Scatter plot runs through the real program: the transform menus that
// come, the marks against a model of their cells, an empty file.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

// The two columns are equal, so the marks must run from the bottom left cell inside the plot frame
// to the top right one.
TEST(ScatterRun, ThreePointsOnTheDiagonal) {
  TempDir dir;
  dir.write("pairs.txt", lines({"0 0", "1 1", "2 2"}));
  PtySession session(hiscat(dir, {"pairs.txt"}));
  // An ASSERT, since a key sent before its menu is up, or to another screen, would make the later
  // checks meaningless.
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  // No transform menu: both minima are 0. The middle mark's row is 12.5,
  // which goes to the even row 12.
  ScreenPicture plot = plotScreen({"x-min = 0", "x-max = 2", "y-min = 0", "y-max = 2", "n = 3"});
  // Inside the frame lie rows 3 to 22 and columns 3 to 53. The middle point is halfway: column 3 +
  // 50/2 = 28, row 22 - 19/2 = 12.5. Rows count downwards, so the smallest y is on row 22.
  plot.text(22, 3, "O").text(12, 28, "O").text(3, 53, "O");
  ASSERT_TRUE(showsScreen(session, plot, "of the scatter plot"));
  EXPECT_FALSE(session.cursorVisible());
  session.send("\x1b");  // Escape ends the wait too
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// The zero in x rules out its transform menu, so the y menu must follow the plot menu directly.
TEST(ScatterRun, OnlyTheYMenuForXWithAZeroAndLnOfY) {
  Column xs{0, 1, 2, 3, 4, 5};
  Column ys{1, 3, 9, 27, 81, 243};
  TempDir dir;
  std::string text;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The casts write whole numbers without decimals, as in "5, 243". The blank after the comma
    // and the CR before the line feed must not disturb the reading.
    text += std::to_string(static_cast<int>(xs[i])) + ", " + std::to_string(static_cast<int>(ys[i])) + "\r\n";
  }
  dir.write("growth.txt", text);
  PtySession session(hiscat(dir, {"growth.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  ASSERT_TRUE(showsScreen(session, transformMenu('y'), "of the y transform menu"));
  session.send("3\r");
  // The panel keeps the values of the file, y-max = 243 and not its logarithm; only the marks are
  // placed by ln(y).
  ScreenPicture plot = plotScreen({"x-min = 0", "x-max = 5", "y-min = 1", "y-max = 243", "n = 6"});
  // The y values are powers of 3, so their logarithms are evenly spaced and the marks follow a
  // straight line, up to rounding to cells.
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
  // Answer 4 leads to a further prompt, for the exponent; 3 turns y into 1, 8, 27, 64, while log x
  // is evenly spaced.
  session.send("4\r");
  ASSERT_TRUE(showsScreen(session, exponentPrompt('y'), "of the y exponent prompt"));
  session.send("3\r");
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 1000", "y-min = 1", "y-max = 4", "n = 4"});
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
  // With no rows the minimum is still 1E+11, which is above 0, so both transform menus are
  // offered.
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('y'), "of the y transform menu"));
  session.send(Enter);
  // Minimum and maximum stay at their inverted start values. The minus sign takes the place of the
  // blank before a positive number.
  ScreenPicture plot = plotScreen({"x-min = 1E+11", "x-max =-1E+11", "y-min = 1E+11", "y-max =-1E+11", "n = 0"});
  ASSERT_TRUE(showsScreen(session, plot, "of the empty scatter plot"));
  session.send("q");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

}  // namespace
}  // namespace hiscat::e2e
