/*
 * Checks the words a run leaves behind: one line for a failure and a few for notes on the data. No
 * program runs and no file is read; a small function fills a fresh RunState as the stopped step
 * would have left it, and failureLine turns that state, the failure's number and its detail into
 * text. Notes go in through dataNotes.add and come out of dataNoteLines. Lines are compared whole,
 * so a change of wording has to be made here as well.
 */
#include "flow/run_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hiscat {
namespace {

// A run stopped at a step, with what the steps and the loader recorded.
struct ReportCase {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  FailureNumber number;
  std::string detail;
  PlotKind kind;
  void (*setUp)(RunState&);
  std::string expected;
};

// GoogleTest finds this by its argument's type and prints the name when a case fails; without it
// the struct would be shown as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

void loading(RunState& state) { state.step.stage = RunStep::Stage::Loading; }

void threeRows(RunState& state) {
  loading(state);
  state.data.rowCount = 3;
}

// 4E+39 lies above the largest single, about 3.4E+38. The line number and the text as read both go
// into the message.
void lineSevenTooLarge(RunState& state) {
  loading(state);
  state.dataNotes.reading = ReadPlace{false, 7, 1, "4E+39", 0};
}

// The place has a line but no offending text: the sum overflowed, not a number in the file, so the
// reason comes from the case's detail.
void lineNineRead(RunState& state) {
  loading(state);
  state.dataNotes.reading = ReadPlace{true, 9, 0, "", 0};
}

// Three rows of two numbers need 6, so 5 run out in the last row.
void fiveNumbersForThreeRows(RunState& state) {
  threeRows(state);
  state.dataNotes.reading.numbersRead = 5;
}

// The power works in place, so row 1 already holds a result and row 2 the value that failed. The
// message has to take 120000 from the row in step.row; its power 40 is about 1E+203.
void powerOverflowAtRow2(RunState& state) {
  state.data.rowCount = 3;
  state.data.xColumn[1] = 2.0f;  // already transformed
  state.data.xColumn[2] = 120000.0f;
  state.xExponent = 40.0f;
  state.step.stage = RunStep::Stage::Transforming;
  state.step.transform = "x^40";
  state.step.axis = Axis::X;
  state.step.kind = AxisTransform::Kind::Power;
  state.step.row = 2;
}

// Keeps the x values of the function above, so a line that looked at the wrong axis would show
// 120000 and 40. The square of 1E+20 is 1E+40, past the largest single.
void yPowerOverflow(RunState& state) {
  powerOverflowAtRow2(state);
  state.data.yColumn[2] = 1E20f;
  state.yExponent = 2.0f;
  state.step.transform = "y^2";
  state.step.axis = Axis::Y;
}

void plotting(RunState& state) { state.step.stage = RunStep::Stage::Plotting; }

// The range is upside down, its low end above its high one, as if no value had narrowed it. The
// row count is left as RunState sets it.
void noRows(RunState& state) {
  plotting(state);
  state.plotX = {1E+11f, -1E+11f};
}

void allFives(RunState& state) {
  plotting(state);
  state.data.rowCount = 40;
  state.plotX = {5.0f, 5.0f};
}

// x to the power 0 is 1 whatever x is, so the transform itself made the values equal; xTransform
// lets the line say so with "after x^0".
void allOnesAfterPowerZero(RunState& state) {
  allFives(state);
  state.plotX = {1.0f, 1.0f};
  state.step.xTransform = "x^0";
}

void oneRow(RunState& state) {
  plotting(state);
  state.data.rowCount = 1;
  state.plotX = {3.0f, 3.0f};
  state.plotY = {4.0f, 4.0f};
}

// x has a real spread, 1 to 9, so the line must name y as the axis without one.
void yAllEqual(RunState& state) {
  plotting(state);
  state.data.rowCount = 9;
  state.plotX = {1.0f, 9.0f};
  state.plotY = {2.5f, 2.5f};
}

class FailureLine : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FailureLine, SaysWhatHappenedInPlainWords) {
  const ReportCase& c = GetParam();
  RunState state;
  c.setUp(state);
  EXPECT_EQ(failureLine(c.number, c.detail, state, c.kind, "rain.txt"), c.expected);
}

using N = FailureNumber;
constexpr PlotKind H = PlotKind::Histogram;
constexpr PlotKind S = PlotKind::Scatter;

INSTANTIATE_TEST_SUITE_P(
    Report, FailureLine,
    ::testing::Values(
        ReportCase{"SystemRefusal", N::FileNotFound, "No such file or directory", H, loading,
                   "hiscat: rain.txt: No such file or directory"},
        ReportCase{"NotARegularFile", N::FileNotFound, "not a regular file", S, loading,
                   "hiscat: rain.txt: not a regular file"},
        ReportCase{"RefusalWithoutReason", N::FileNotFound, "", H, loading,
                   "hiscat: rain.txt: cannot be opened (File not found)"},
        ReportCase{"TooLargeWithoutWhereTheReadingStood", N::Overflow, "", H, loading,
                   "hiscat: rain.txt: a number in the file is too large for single precision (Overflow)"},
        ReportCase{"TooLargeAtItsLine", N::Overflow, "", H, lineSevenTooLarge,
                   "hiscat: rain.txt: line 7: 4E+39 is too large for single precision (Overflow)"},
        ReportCase{"WeightsPastTheLargestSum", N::Overflow,
                   "the counts of --weights add up to more than 9,223,372,036,854,775,807", H, lineNineRead,
                   "hiscat: rain.txt: line 9: the counts of --weights add up to more than 9,223,372,036,854,775,807 "
                   "(Overflow)"},
        ReportCase{"SuffixThatDoesNotFit", N::TypeMismatch, "", H, loading,
                   "hiscat: rain.txt: a number in the file does not fit the type its suffix names (Type mismatch)"},
        ReportCase{"LineTooLong", N::StringTooLong, "", H, loading,
                   "hiscat: rain.txt: a line or a field is longer than 32767 bytes (String too long)"},
        ReportCase{"NumbersRanOutCounted", N::InputPastEndOfFile, "", S, fiveNumbersForThreeRows,
                   "hiscat: rain.txt: the numbers ran out: a scatter plot reads two a row, and the file holds "
                   "5 numbers for 3 rows (Input past end of file)"},
        ReportCase{"NoMemory", N::OutOfMemory, "", H, loading, "hiscat: rain.txt: no memory left (Out of memory)"},
        ReportCase{"PowerOverflowNamesTheTransform", N::Overflow, "", H, powerOverflowAtRow2,
                   "hiscat: x^40: 120000 to the power 40 overflows single precision (Overflow)"},
        ReportCase{"PowerOverflowOfY", N::Overflow, "", S, yPowerOverflow,
                   "hiscat: y^2: 1E+20 to the power 2 overflows single precision (Overflow)"},
        ReportCase{"EmptyFile", N::Overflow, "", H, noRows,
                   "hiscat: rain.txt: no rows to draw: the file is empty or its first line is blank (Overflow)"},
        ReportCase{"AllValuesEqual", N::Overflow, "", H, allFives,
                   "hiscat: rain.txt: all 40 x values are 5: a histogram needs values that differ (Overflow)"},
        ReportCase{"AllEqualAfterATransform", N::Overflow, "", H, allOnesAfterPowerZero,
                   "hiscat: rain.txt: all 40 x values are 1 after x^0: a histogram needs values that differ "
                   "(Overflow)"},
        ReportCase{"OneRowScatter", N::Overflow, "", S, oneRow,
                   "hiscat: rain.txt: the file holds one row: a scatter plot needs x values that differ (Overflow)"},
        ReportCase{"ScatterOfEqualY", N::Overflow, "", S, yAllEqual,
                   "hiscat: rain.txt: all 9 y values are 2.5: a scatter plot needs y values that differ (Overflow)"},
        ReportCase{"AnythingElseWhilePlotting", N::IllegalFunctionCall, "", S, yAllEqual,
                   "hiscat: rain.txt: drawing the scatter plot failed (Illegal function call)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DataNoteLines, ALineWithoutACountForTheWeights) {
  RunState state;
  state.dataNotes.add({DataNote::Kind::FieldWithoutCount, 4, 1, "-3", 2});
  EXPECT_EQ(dataNoteLines(state, PlotKind::Histogram, "sizes.txt"),
            std::vector<std::string>{"hiscat: sizes.txt: line 4: field 1, \"-3\", is no count (a whole number from 0) "
                                     "for --weights; 2 lines left out"});
}

TEST(DataNoteLines, NoneWithoutNotes) {
  RunState state;
  EXPECT_TRUE(dataNoteLines(state, PlotKind::Histogram, "rain.txt").empty());
}

TEST(DataNoteLines, FiveLinesThenHowManyMore) {
  RunState state;
  using K = DataNote::Kind;
  for (const DataNote& note : std::vector<DataNote>{
           {K::NoNumber, 1, 0, "date"},
           {K::TextAfterNumber, 3, 0, "12mm"},
           {K::FieldsOnLine, 4, 3},
           {K::RowsAfterBlankLine, 10, 9},
           {K::RowsPastLimit, 1501, 1500},
           {K::FieldsLeftOnLine, 1500, 1},
           {K::NoNumber, 1503, 0, "y"},
       }) {
    state.dataNotes.add(note);
  }
  const std::vector<std::string> expected = {
      "hiscat: rain.txt: line 1: \"date\" holds no number and was read as 0",
      "hiscat: rain.txt: line 3: the text after the number in \"12mm\" was ignored",
      "hiscat: rain.txt: line 4: 3 numbers, and a scatter plot reads two a row",
      "hiscat: rain.txt: line 10: not read, nor any line after it: the blank line 9 ends the rows",
      "hiscat: rain.txt: line 1501: not read, nor any line after it: only the first 1500 rows are read",
      "hiscat: rain.txt: … and 2 more",
  };
  EXPECT_EQ(dataNoteLines(state, PlotKind::Scatter, "rain.txt"), expected);
}

TEST(DataNoteLines, NumbersLeftOnTheLastLineRead) {
  RunState state;
  // A count of 1 takes "number" and "was", a count of 2 "numbers" and "were".
  state.dataNotes.add({DataNote::Kind::FieldsLeftOnLine, 1, 1});
  state.dataNotes.add({DataNote::Kind::FieldsLeftOnLine, 2, 2});
  state.dataNotes.add({DataNote::Kind::RowsNotReached, 4, 4});
  const std::vector<std::string> expected = {
      "hiscat: f: line 1: only 1 number of this line was read; the rest was not",
      "hiscat: f: line 2: only 2 numbers of this line were read; the rest was not",
      "hiscat: f: line 4: not read, nor any line after it: the numbers for the 4 rows were all read before it",
  };
  EXPECT_EQ(dataNoteLines(state, PlotKind::Scatter, "f"), expected);
}

TEST(DataNoteLines, NotesPastTheKeptOnesAreCounted) {
  RunState state;
  // More notes than are kept, yet the closing line counts them all: 150 less the 5 shown is 145.
  for (int line = 1; line <= 150; ++line) state.dataNotes.add({DataNote::Kind::NoNumber, line, 0, "x"});
  const std::vector<std::string> lines = dataNoteLines(state, PlotKind::Histogram, "f");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], "hiscat: f: … and 145 more");
}

TEST(DataNoteLines, ALongTextIsCut) {
  RunState state;
  // Of the 100 letters 40 stay, and the … after them marks the cut inside the quotes.
  state.dataNotes.add({DataNote::Kind::NoNumber, 2, 0, std::string(100, 'a')});
  const std::vector<std::string> lines = dataNoteLines(state, PlotKind::Histogram, "f");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "hiscat: f: line 2: \"" + std::string(40, 'a') + "…\" holds no number and was read as 0");
}

}  // namespace
}  // namespace hiscat
