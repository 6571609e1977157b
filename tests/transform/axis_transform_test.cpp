/*
 * Checks the axis transform menu and the arithmetic behind it, using scripted keys and a virtual
 * screen instead of a real terminal. The menu tests queue their keystrokes before calling
 * askTransform or offerTransforms, then compare the returned choice, the run state, the keys left
 * over and the screen text. The ApplyTransform tests need no terminal: they fill a column,
 * transform it in place and compare stored singles exactly. The offerTransforms tests join the two
 * halves: the raw minimum and the plot kind decide which menus appear, and the answers change the
 * data columns.
 */
#include "transform/axis_transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/console.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

using testing::joinRows;
using testing::screenRow;
using testing::screenText;
using testing::VirtualTerminal;

// Used on rows read back from the screen, so that an expected row can stop at the right frame
// border instead of spelling out the blanks beyond it.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The menu frame with the given interior lines (rows 7 to 19, each starting at
// column 18); rows 1 to 25 as screenText gives them.
std::string menuScreen(const std::vector<std::pair<int, std::string>>& lines) {
  const std::string blankInterior(45, ' ');
  // The border is built by repeated appending because "═" takes several bytes in UTF-8, so the
  // fill constructor for a single char cannot make it.
  std::string border;
  for (int i = 0; i < 45; ++i) border += "═";
  std::vector<std::string> rows(25);
  // Screen rows count from 1 and the vector from 0, so rows[5] is row 6. The frame stands in
  // columns 17 and 63, with 45 interior columns between them.
  rows[5] = std::string(16, ' ') + "╔" + border + "╗";
  for (int row = 7; row <= 19; ++row) {
    std::string interior = blankInterior;
    for (const auto& [lineRow, text] : lines) {
      // Overlays the start of the blank interior and keeps the rest, so the right border stays in
      // place. This holds for single-byte text of at most 45 characters; a longer one would push
      // the border out.
      if (lineRow == row) interior.replace(0, text.size(), text);
    }
    rows[row - 1] = std::string(16, ' ') + "║" + interior + "║";
  }
  rows[19] = std::string(16, ' ') + "╚" + border + "╝";
  return joinRows(rows);
}

// The whole screen of the x or y menu with the answer row as typed.
std::string transformMenuScreen(char axis, const std::string& answerRow) {
  const std::string a(1, axis);
  // Only the axis letter and the exponent's name differ between the two menus: x^a for x, y^b for
  // y. The answer row is passed in because it depends on what was typed.
  return menuScreen({{9, "   transform " + a},
                     {12, "                  no [enter]          1"},
                     {13, "                  log(" + a + ")              2"},
                     {14, "                  ln(" + a + ")               3"},
                     {15, "                  " + a + "^" + (axis == 'x' ? "a" : "b") + "                 4"},
                     {17, answerRow}});
}

// GoogleTest builds a new fixture for each test, so the screen, the queued keys and the run state
// start fresh. The terminal is declared before the console because members are initialized in
// declaration order and the console is constructed from it.
class AxisTransformTest : public ::testing::Test {
 protected:
  // Columns count from 1, so values[0] lands in element 1. The row count and the raw range are not
  // touched; a test that calls offerTransforms sets them itself.
  void setColumn(Column& column, const std::vector<float>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) column[static_cast<int>(i) + 1] = values[i];
  }

  VirtualTerminal terminal;
  Console console{terminal};
  RunState state;
};

TEST_F(AxisTransformTest, XMenuScreenIsLaidOutExactly) {
  terminal.type("1").enter();
  AxisTransform transform = askTransform(console, state, Axis::X);

  EXPECT_EQ(transform.kind, AxisTransform::Kind::None);
  EXPECT_EQ(screenText(console.screen(), 1, 25), transformMenuScreen('x', "   ? 1"));
  // The title's trailing blanks are written too: they sit at columns 32 to 36.
  EXPECT_EQ(console.screen().rowText(9).substr(20, 16), "transform x     ");
  EXPECT_EQ(state.menuAnswer, "1");
  // Enter on answer row 17 leaves the cursor at the start of the next row.
  EXPECT_EQ(console.screen().cursorRow(), 18);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(AxisTransformTest, YMenuScreenIsLaidOutExactly) {
  // Enter alone counts as the default answer, "no", and the stored answer is then the empty
  // string.
  terminal.enter();
  AxisTransform transform = askTransform(console, state, Axis::Y);

  EXPECT_EQ(transform.kind, AxisTransform::Kind::None);
  EXPECT_EQ(screenText(console.screen(), 1, 25), transformMenuScreen('y', "   ?"));
  EXPECT_EQ(state.menuAnswer, "");
}

TEST_F(AxisTransformTest, AnswersSelectTheirKind) {
  struct Case {
    const char* typed;
    AxisTransform::Kind kind;
  };
  // Blanks around an answer and quotes around it do not count: "  3  " selects Ln and "\"2\""
  // selects Log.
  const Case cases[] = {
      {"1", AxisTransform::Kind::None}, {"", AxisTransform::Kind::None},    {"2", AxisTransform::Kind::Log},
      {"3", AxisTransform::Kind::Ln},   {"  3  ", AxisTransform::Kind::Ln}, {"\"2\"", AxisTransform::Kind::Log},
  };
  for (const Case& c : cases) {
    // Each case gets its own terminal, console and state, so no earlier screen or unread key can
    // affect the next answer.
    VirtualTerminal keys;
    Console menuConsole{keys};
    RunState run;
    keys.type(c.typed).enter();
    EXPECT_EQ(askTransform(menuConsole, run, Axis::X).kind, c.kind) << "answer '" << c.typed << "'";
    EXPECT_EQ(keys.keysLeft(), 0u) << "answer '" << c.typed << "'";
  }
}

TEST_F(AxisTransformTest, PowerReadsTheExponentOverTheAnswer) {
  terminal.type("4").enter().type("2.5").enter();
  AxisTransform transform = askTransform(console, state, Axis::X);

  EXPECT_EQ(transform.kind, AxisTransform::Kind::Power);
  EXPECT_EQ(transform.exponent, 2.5f);
  EXPECT_EQ(state.xExponent, 2.5f);
  // The exponent goes only to the field of the axis asked about; the other one keeps its initial
  // 0.
  EXPECT_EQ(state.yExponent, 0.0f);
  // The prompt's blanks cover the "4"; "? " in columns 38 and 39, answer from 40.
  EXPECT_EQ(trimmed(screenRow(console.screen(), 17)),
            std::string(16, ' ') + "║" + std::string(3, ' ') + "               a ? 2.5" + std::string(20, ' ') + "║");
  EXPECT_EQ(console.screen().cell(17, 38).code, '?');
  EXPECT_EQ(console.screen().cell(17, 40).code, '2');
  // Column 23 is where the menu answer "4" stood: the interior starts at column 18 and "   ? "
  // takes five columns.
  EXPECT_EQ(console.screen().cell(17, 23).code, ' ');
}

TEST_F(AxisTransformTest, PowerOnYUsesTheBPromptAndYExponent) {
  terminal.type("4").enter().enter();
  AxisTransform transform = askTransform(console, state, Axis::Y);

  EXPECT_EQ(transform.kind, AxisTransform::Kind::Power);
  EXPECT_EQ(transform.exponent, 0.0f);  // Enter alone is the exponent 0
  EXPECT_EQ(console.screen().rowText(17).substr(20, 19), "               b ? ");
}

TEST_F(AxisTransformTest, ExponentThatIsNotANumberIsAskedAgainBelowTheMenu) {
  // Three entries are read: the menu choice 4, the rejected "abc" and the accepted 3.
  terminal.type("4").enter().type("abc").enter().type("3").enter();
  AxisTransform transform = askTransform(console, state, Axis::X);

  EXPECT_EQ(transform.kind, AxisTransform::Kind::Power);
  EXPECT_EQ(state.xExponent, 3.0f);
  const Screen& screen = console.screen();
  // The menu stays; the retry goes below it.
  EXPECT_EQ(screen.rowText(9).substr(20, 11), "transform x");
  EXPECT_EQ(screen.rowText(17).substr(20, 22), "               a ? abc");
  EXPECT_EQ(trimmed(screenRow(screen, 18)), std::string(16, ' ') + "║" + std::string(45, ' ') + "║");
  // The message starts in column 1 of row 19 and so overwrites the frame there, and the new prompt
  // takes row 20, also from column 1.
  EXPECT_EQ(screen.rowText(19).substr(0, 15), "Redo from start");
  EXPECT_EQ(screen.rowText(20).substr(0, 20), "               a ? 3");
}

TEST_F(AxisTransformTest, UnacceptedAnswerRedrawsTheMenuFromAClearScreen) {
  // A longer rejected answer shows whether row 17 was cleared before the retry.
  terminal.type("log").enter().type("5").enter().type("x").enter().type("0").enter().type("2").enter();
  AxisTransform transform = askTransform(console, state, Axis::X);

  EXPECT_EQ(transform.kind, AxisTransform::Kind::Log);
  EXPECT_EQ(terminal.keysLeft(), 0u);
  // Comparing the whole screen catches leftovers: if "log" had not been cleared, the last answer
  // would read "2og".
  EXPECT_EQ(screenText(console.screen(), 1, 25), transformMenuScreen('x', "   ? 2"));
}

TEST(ApplyTransform, ReplacesTheValuesInPlace) {
  using Kind = AxisTransform::Kind;
  struct Case {
    const char* name;
    AxisTransform transform;
    std::vector<float> values;
    std::vector<float> expected;
  };
  // Results are compared for exact equality, so each must round to the expected single. Log is
  // base 10 (1000 gives 3). In the last case 1E-30 squared is 1E-60, below the smallest subnormal
  // single, and it is stored as 0 without a failure.
  const Case cases[] = {
      {"log", {Kind::Log, 0.0f}, {1, 10, 100, 1000}, {0, 1, 2, 3}},
      {"ln", {Kind::Ln, 0.0f}, {1, 1}, {0, 0}},
      {"square root", {Kind::Power, 0.5f}, {4, 9}, {2, 3}},
      {"power 1", {Kind::Power, 1.0f}, {3.7f, 0.001f}, {3.7f, 0.001f}},
      {"reciprocal", {Kind::Power, -1.0f}, {4, 3}, {0.25f, 1.0f / 3.0f}},
      {"power 0", {Kind::Power, 0.0f}, {5, 7.5f}, {1, 1}},
      {"none", {Kind::None, 0.0f}, {-5, 0}, {-5, 0}},
      {"below the singles", {Kind::Power, 2.0f}, {1E-30f}, {0.0f}},
  };
  for (const Case& c : cases) {
    Column column;
    for (std::size_t i = 0; i < c.values.size(); ++i) column[static_cast<int>(i) + 1] = c.values[i];
    // A marker in the element after the last counted one shows that the transform stops at the
    // count.
    column[static_cast<int>(c.values.size()) + 1] = 100.0f;  // past the count: untouched
    applyTransform(c.transform, column, static_cast<int>(c.values.size()));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(column[static_cast<int>(i) + 1], c.expected[i]) << c.name << " element " << i + 1;
    }
    EXPECT_EQ(column[static_cast<int>(c.values.size()) + 1], 100.0f) << c.name;
  }
}

TEST(ApplyTransform, PowerRoundsOnlyWhenStored) {
  Column column;
  column[1] = 1E-20f;
  applyTransform({AxisTransform::Kind::Power, 2.0f}, column, 1);
  // A subnormal single, not 0 and not a failure.
  const long double exact = static_cast<long double>(1E-20f) * static_cast<long double>(1E-20f);
  // The expected value is squared in long double and rounded once, to about 1E-40. The next two
  // checks pin it between 0 and the smallest normal single.
  EXPECT_EQ(column[1], static_cast<float>(exact));
  EXPECT_GT(column[1], 0.0f);
  EXPECT_LT(column[1], 1.17549435E-38f);
}

TEST(ApplyTransform, PowerPastTheSingleRangeIsOverflow) {
  Column column;
  // The square, 1E+40, is beyond the largest single of about 3.4E+38.
  column[1] = 1E+20f;
  try {
    applyTransform({AxisTransform::Kind::Power, 2.0f}, column, 1);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::Overflow);
  }
}

// Repeated values are transformed once and their results kept: a long column
// of repeats among many more distinct values than are kept gives, row by
// row, what each value gives alone.
TEST(ApplyTransform, RepeatedValuesGiveWhatEachGivesAlone) {
  using Kind = AxisTransform::Kind;
  constexpr int Rows = 9000;
  for (const AxisTransform transform :
       {AxisTransform{Kind::Log, 0.0f}, AxisTransform{Kind::Ln, 0.0f}, AxisTransform{Kind::Power, 1.7f}}) {
    Column column;
    column.grow(Rows);
    std::vector<float> raw;
    for (int row = 1; row <= Rows; ++row) {
      // A few values over and over, and between them a run of distinct ones.
      const float value = row % 3 == 0 ? static_cast<float>(row % 7 + 1) * 0.1f : static_cast<float>(row) * 1.37f;
      column[row] = value;
      raw.push_back(value);
    }
    applyTransform(transform, column, Rows);
    for (int row = 1; row <= Rows; ++row) {
      // A new column of one element has no earlier rows, so its result cannot come from a repeat.
      Column alone;
      alone[1] = raw[static_cast<std::size_t>(row - 1)];
      applyTransform(transform, alone, 1);
      ASSERT_EQ(column[row], alone[1]) << "row " << row;
    }
  }
}

// A value that fails is not kept: it fails again, at its own row, after the
// same value's neighbours went through.
TEST(ApplyTransform, AFailureStopsAtItsRowAfterRepeats) {
  Column column;
  const float values[] = {2, 2, 5, 0, 2, 0};
  for (int row = 1; row <= 6; ++row) column[row] = values[row - 1];
  // Starts at 0, which is no valid row, so the 4 expected below must have been written by the
  // call. Row 4 holds the first 0.
  int row = 0;
  try {
    applyTransform({AxisTransform::Kind::Log, 0.0f}, column, 6, row);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
  }
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column[5], 2.0f);  // past the failure: untouched
}

// The menus keep these away from non-positive columns; called directly they
// fail instead of storing a value that is not a number.
TEST(ApplyTransform, LogarithmOfZeroOrBelowIsIllegal) {
  for (AxisTransform::Kind kind : {AxisTransform::Kind::Log, AxisTransform::Kind::Ln}) {
    for (float value : {0.0f, -2.0f}) {
      Column column;
      column[1] = value;
      try {
        applyTransform({kind, 0.0f}, column, 1);
        // ADD_FAILURE records the miss and lets the loops go on to the other combinations, where
        // FAIL would return from the test.
        ADD_FAILURE() << value << ": no failure";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall) << value;
      }
    }
  }
}

TEST_F(AxisTransformTest, HistogramOffersXWhenTheRawMinimumIsAboveZero) {
  setColumn(state.data.xColumn, {1, 10, 100});
  state.data.rowCount = 3;
  state.rawX = {1, 100};
  terminal.type("2").enter();
  offerTransforms(console, state, PlotKind::Histogram);

  EXPECT_EQ(state.data.xColumn[1], 0.0f);
  EXPECT_EQ(state.data.xColumn[2], 1.0f);
  EXPECT_EQ(state.data.xColumn[3], 2.0f);
  EXPECT_EQ(state.rawX.min, 1.0f);  // the raw range stays as read
  EXPECT_EQ(state.rawX.max, 100.0f);
}

TEST_F(AxisTransformTest, NoMenuForAnAxisWithAValueOfZeroOrBelow) {
  for (float minimum : {0.0f, -1.0f, -1E-30f}) {
    VirtualTerminal keys;
    Console menuConsole{keys};
    RunState run;
    run.data.xColumn[1] = minimum;
    run.data.rowCount = 1;
    run.rawX = {minimum, minimum};
    offerTransforms(menuConsole, run, PlotKind::Histogram);
    // No keys are queued here; zero presents and a blank screen show that no menu was drawn. The
    // 24 newlines are what joins 25 empty rows.
    EXPECT_EQ(keys.presents(), 0) << minimum;
    EXPECT_EQ(run.data.xColumn[1], minimum);
    EXPECT_EQ(screenText(menuConsole.screen(), 1, 25), std::string(24, '\n')) << minimum;
  }
}

TEST_F(AxisTransformTest, SmallPositiveMinimumIsOffered) {
  state.data.xColumn[1] = 0.001f;
  state.data.rowCount = 1;
  state.rawX = {0.001f, 0.001f};
  terminal.type("3").enter();
  offerTransforms(console, state, PlotKind::Histogram);
  EXPECT_EQ(terminal.keysLeft(), 0u);
  EXPECT_EQ(state.data.xColumn[1], static_cast<float>(std::log(static_cast<long double>(0.001f))));
}

// The raw x minimum of -1 keeps the x menu away, so zero presents means that the positive y was
// not offered either.
TEST_F(AxisTransformTest, HistogramNeverOffersY) {
  state.data.rowCount = 1;
  state.data.xColumn[1] = -1;
  state.data.yColumn[1] = 5;
  state.rawX = {-1, -1};
  state.rawY = {5, 5};
  offerTransforms(console, state, PlotKind::Histogram);
  EXPECT_EQ(terminal.presents(), 0);
  EXPECT_EQ(state.data.yColumn[1], 5.0f);
}

TEST_F(AxisTransformTest, ScatterOffersXThenY) {
  setColumn(state.data.xColumn, {1, 100});
  setColumn(state.data.yColumn, {3, 4});
  state.data.rowCount = 2;
  state.rawX = {1, 100};
  state.rawY = {3, 4};
  // The first 2 picks log for x; 4 and then 2 pick the power for y with exponent 2, so 3 and 4
  // become 9 and 16.
  terminal.type("2").enter().type("4").enter().type("2").enter();
  offerTransforms(console, state, PlotKind::Scatter);

  EXPECT_EQ(terminal.keysLeft(), 0u);
  EXPECT_EQ(state.data.xColumn[1], 0.0f);
  EXPECT_EQ(state.data.xColumn[2], 2.0f);
  EXPECT_EQ(state.data.yColumn[1], 9.0f);
  EXPECT_EQ(state.data.yColumn[2], 16.0f);
  EXPECT_EQ(state.yExponent, 2.0f);
  EXPECT_EQ(state.xExponent, 0.0f);
  EXPECT_EQ(console.screen().rowText(9).substr(20, 11), "transform y");
}

TEST_F(AxisTransformTest, ScatterWithAZeroYOffersOnlyX) {
  setColumn(state.data.xColumn, {2, 3});
  setColumn(state.data.yColumn, {0, 1});
  state.data.rowCount = 2;
  state.rawX = {2, 3};
  state.rawY = {0, 1};
  // The five keys of "spare" must stay unread; a y menu would have consumed them.
  terminal.type("4").enter().type("2").enter().type("spare");
  offerTransforms(console, state, PlotKind::Scatter);

  EXPECT_EQ(terminal.keysLeft(), 5u);
  EXPECT_EQ(state.data.xColumn[1], 4.0f);
  EXPECT_EQ(state.data.yColumn[1], 0.0f);
  EXPECT_EQ(state.data.yColumn[2], 1.0f);
  EXPECT_EQ(console.screen().rowText(9).substr(20, 11), "transform x");
}

TEST_F(AxisTransformTest, YOfferedOnTheRawMinimumEvenWhenXWasTransformed) {
  // x = 1 becomes log 0, which does not keep the y menu away.
  setColumn(state.data.xColumn, {1, 10});
  setColumn(state.data.yColumn, {1, 10});
  state.data.rowCount = 2;
  state.rawX = {1, 10};
  state.rawY = {1, 10};
  terminal.type("2").enter().type("2").enter();
  offerTransforms(console, state, PlotKind::Scatter);
  EXPECT_EQ(terminal.keysLeft(), 0u);
  EXPECT_EQ(state.data.yColumn[2], 1.0f);
}

TEST_F(AxisTransformTest, ScatterWithoutRowsStillOffersBothMenus) {
  state.data.rowCount = 0;
  // The minimum lies above the maximum here, as no row has narrowed the range. The test for a menu
  // looks at the minimum alone, and 1E+11 is above zero. With a count of 0, nothing is then
  // transformed.
  state.rawX = {1E+11f, -1E+11f};
  state.rawY = {1E+11f, -1E+11f};
  state.data.xColumn[1] = 7;  // past the count
  terminal.type("2").enter().type("3").enter();
  offerTransforms(console, state, PlotKind::Scatter);
  EXPECT_EQ(terminal.keysLeft(), 0u);
  EXPECT_EQ(state.data.xColumn[1], 7.0f);
}

TEST_F(AxisTransformTest, PowerOverflowFailsAfterTheExponent) {
  state.data.xColumn[1] = 1E+20f;
  state.data.rowCount = 1;
  state.rawX = {1E+20f, 1E+20f};
  // Both answers are accepted; the failure comes only when 1E+20 is squared.
  terminal.type("4").enter().type("2").enter();
  try {
    offerTransforms(console, state, PlotKind::Histogram);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::Overflow);
  }
  // The menu is left as it stands for the failure message below it.
  EXPECT_EQ(console.screen().rowText(9).substr(20, 11), "transform x");
  EXPECT_EQ(console.screen().cursorRow(), 18);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
}

}  // namespace
}  // namespace hiscat
