// Histogram runs through the real program: each transform, the power
// prompt's answers, the row limit, an empty file; the bars checked against
// a model of the bins.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"
#include "support/golden_screens.hpp"

namespace hiscat::e2e {
namespace {

// The example run: 200 numbers from 1 to 1000, histogram of their common
// logarithms, the raw range in the panel, then the closing screen.
TEST(HistogramRun, TheExampleRunWithLog10) {
  // The 1 stands apart from the steps of 5 so that the logarithms run from exactly 0 to 3, ten
  // bins of 0.3 each: 15 has the logarithm 1.176, which rescales to 3.92 and falls in the fourth
  // bin.
  Column values{1};
  for (int i = 2; i <= 200; ++i) values.push_back(static_cast<float>(5 * i));  // 10 .. 1000
  TempDir dir;
  dir.write("data.txt", numberLines(values));

  HistogramModel model = histogramModel(logColumn(values));
  // The model agrees with the counts worked out by hand: 1 | - | - | 10 15 |
  // 20..30 | 35..60 | 65..125 | 130..250 | 255..500 | 505..1000.
  ASSERT_EQ(model.counts, (std::array<int, 10>{1, 0, 0, 2, 3, 6, 13, 25, 50, 100}));
  // The rows agree with 22 - 17 * count / 100, rounded: 25 gives 17.75, so row 18. Counts of 0, 1
  // and 2 all end on row 22, which is why the counts are checked as well as the tops.
  ASSERT_EQ(model.tops, (std::array<int, 10>{22, 22, 22, 22, 21, 21, 20, 18, 14, 5}));
  // A value almost on a bin threshold could land on either side by rounding alone, and the model
  // would then prove nothing about the program.
  ASSERT_GT(model.margin, 1e-5L);

  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  // Enter alone takes the histogram, as the answer 1 does in the next test.
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("2\r");
  // The panel shows the range of the raw numbers, 1 to 1000, not that of their logarithms, 0 to 3.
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
  // The expected screen is written out and not built with histogramModel, so an error shared by
  // the model and the program would still show here.
  ScreenPicture expected = ScreenPicture::fromRows(hiscat::testing::HistogramOfOneToEleven);
  ASSERT_TRUE(showsScreen(session, expected, "of the histogram"));
  session.send("\x1b[A");  // a cursor key ends the wait as well
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// The keys and the transformed column must describe the same transform: the keys steer the
// program, the column feeds the model, and the bars match only if both agree.
struct TransformCase {
  const char* name;
  Column values;
  std::string keys;    // answer at the x transform menu (and exponent)
  Column transformed;  // what the plot works on
  std::string xMin, xMax, count;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then name the case instead of dumping its bytes.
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
  // For the power cases this also holds the exponent, sent before its prompt is on the screen:
  // keys typed ahead must not be lost.
  session.send(c.keys);
  ScreenPicture plot = plotScreen({c.xMin, c.xMax, "", "", c.count});
  drawBars(plot, model.tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// Each number is about 1.6 times the one before, so the natural logarithms lie nearly evenly
// spaced.
Column fibonacci() { return {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144}; }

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
  // Unlike in the cases above, the exponent is held back until its prompt has been seen, so that
  // the refused answer can be followed screen by screen.
  session.send("4\r");
  ASSERT_TRUE(showsScreen(session, exponentPrompt('x'), "of the exponent prompt"));
  session.send("x\r");
  // Nothing on row 18, "Redo from start" on row 19, the prompt again from
  // row 20, column 1, over the frame's bottom border.
  ScreenPicture redo = exponentPrompt('x', "x");
  redo.text(19, 1, "Redo from start");
  redo.text(20, 1, "               a ? ");
  // Fifteen blanks and the four characters of the prompt fill columns 1 to 19, so the answer
  // starts in column 20.
  redo.cursorAt(20, 20);
  ASSERT_TRUE(showsScreen(session, redo, "after the answer x"));
  session.send("2\r");
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 10", "", "", "n = 10"});
  // The refused x must leave no trace in the result: the bars are those of the exponent 2 alone.
  drawBars(plot, histogramModel(powerColumn(oneTo(10), 2)).tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram of the squares"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

TEST(HistogramRun, APowerThatOverflowsEndsWithTheMessageOnRow19) {
  TempDir dir;
  // Both numbers fit in single precision, but the square of 1E+20 is 1E+40, beyond its largest
  // value of about 3.4E+38. Reading the file therefore succeeds and only the transform fails.
  dir.write("big.txt", lines({"1E+20", "2E+20"}));
  PtySession session(hiscat(dir, {"big.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("4\r");
  ASSERT_TRUE(showsScreen(session, exponentPrompt('x'), "of the exponent prompt"));
  session.send("2\r");
  // The failure is reported with the not-found message and the file's name in capitals, below the
  // exponent just typed, and the run ends with status 2.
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
  // Rows past the 1500th count neither for the bars nor for x-max, so the model of 1600 lines is
  // built from the first 1500 alone.
  HistogramModel model = histogramModel(oneTo(std::min(c.lines, 1500)));
  // For 1 to 1500 a bin is 149.9 wide, so the first threshold is 150.9 and the nearest value, 151,
  // clears it by 0.1.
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

// Exactly 1500 rows must still read as a plain count; the sign changes to > only when there are
// more rows than the limit.
INSTANTIATE_TEST_SUITE_P(Counts, RowLimit,
                         ::testing::Values(LimitCase{"Exactly1500", 1500, "x-max = 1500", "n = 1500"},
                                           LimitCase{"MoreThan1500", 1600, "x-max = 1500", "n > 1500"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HistogramRun, AnEmptyFileFailsAfterTheTransformMenu) {
  TempDir dir;
  // The file exists but holds no numbers, so both menus still appear and the failure comes only
  // when the histogram is drawn.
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

}  // namespace
}  // namespace hiscat::e2e
