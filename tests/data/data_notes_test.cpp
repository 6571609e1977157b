// The loader's notes on data that was read but probably not meant, each
// naming its line, and where a failure while reading stood.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace hiscat {

// Loads small in-memory files through loadData and compares what the loader leaves in RunState
// with a table: the notes in order, their count, the failure number and, for a failing file, the
// place where reading stood. One parameterised test runs the whole table and loads a row's file at
// three block sizes, so the notes must not depend on where a block is cut. The comparison and
// printing of DataNote stand outside the unnamed namespace because the test framework finds them
// by argument-dependent lookup.
bool operator==(const DataNote& a, const DataNote& b) {
  return a.kind == b.kind && a.line == b.line && a.detail == b.detail && a.text == b.text;
}
// The kind prints as its enum value, so a failed comparison has to be read against DataNote::Kind.
void PrintTo(const DataNote& note, std::ostream* out) {
  *out << "{kind " << static_cast<int>(note.kind) << ", line " << note.line << ", " << note.detail << ", \""
       << note.text << "\"}";
}

namespace {

using Kind = DataNote::Kind;
using testing::MemoryBytes;

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A row for a file that loads leaves out the last two members; a failure is then a mismatch, and
// failedAt is not looked at.
struct Case {
  const char* what;
  std::string bytes;
  PlotKind kind;
  // Order matters, as the vectors are compared element by element.
  std::vector<DataNote> notes;
  std::optional<FailureNumber> failure = std::nullopt;
  ReadPlace failedAt = {};
};

// Without this the framework would print the raw bytes of the object, which do not tell one row
// from another.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DataNotesTest : public ::testing::TestWithParam<Case> {};

TEST_P(DataNotesTest, NamesTheLine) {
  const Case& c = GetParam();
  // Blocks of one byte split each CR LF and each number of several digits; blocks of three cut
  // lines at shifting places; the whole file at once is the uncut reference.
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{3}, MemoryBytes::WholeFile}) {
    SCOPED_TRACE(blockSize);
    testing::MemoryFiles files(blockSize);
    files.add("d.txt", c.bytes);
    RunState state;
    state.fileName = "d.txt";
    // Stays empty when the load succeeds, so the one comparison below catches both a missing
    // failure and an unexpected one.
    std::optional<FailureNumber> failure;
    try {
      loadData(state, c.kind, files);
    } catch (const Failure& f) {
      failure = f.number();
    }
    EXPECT_EQ(failure, c.failure);
    // Checked after a failure too: notes made before the throw must already be in the state, such
    // as the three FieldsOnLine notes of the scatter plot that runs out of numbers.
    EXPECT_EQ(state.dataNotes.kept, c.notes);
    // The count is held apart from the kept notes, and both must match the same list, so a row can
    // only describe a file whose notes are all kept.
    EXPECT_EQ(state.dataNotes.count, static_cast<int>(c.notes.size()));
    if (c.failure) {
      EXPECT_EQ(state.dataNotes.reading.countingPass, c.failedAt.countingPass);
      EXPECT_EQ(state.dataNotes.reading.line, c.failedAt.line);
      EXPECT_EQ(state.dataNotes.reading.field, c.failedAt.field);
      EXPECT_EQ(state.dataNotes.reading.text, c.failedAt.text);
      EXPECT_EQ(state.dataNotes.reading.numbersRead, c.failedAt.numbersRead);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, DataNotesTest,
    ::testing::Values(
        Case{"clean file", "1 2\r\n3 4\r\n", PlotKind::Scatter, {}},
        Case{"header line",
             "x y\r\n1 2\r\n3 4\r\n",
             PlotKind::Scatter,
             {{Kind::HeaderReadAsZero, 1, 0, "x"}, {Kind::HeaderReadAsZero, 1, 0, "y"}}},
        Case{"comment line",
             "# rain\r\n5\r\n6\r\n",
             PlotKind::Histogram,
             {{Kind::HeaderReadAsZero, 1, 0, "#"},
              {Kind::HeaderReadAsZero, 1, 0, "rain"},
              {Kind::FieldsOnLine, 1, 2},
              {Kind::RowsNotReached, 3, 3}}},
        Case{"text after a number",
             "5\r\n12abc\r\n7\r\n",
             PlotKind::Histogram,
             {{Kind::TextAfterNumber, 2, 0, "12abc"}}},
        Case{"rows after the blank line",
             "1\r\n2\r\n\r\n3\r\n",
             PlotKind::Histogram,
             {{Kind::RowsAfterBlankLine, 4, 3}}},
        Case{"blank lines, then a row",
             "1\r\n  \r\n\t\r\n5\r\n",
             PlotKind::Histogram,
             {{Kind::RowsAfterBlankLine, 4, 2}}},
        Case{"only blanks after the blank line", "1\r\n\r\n  \r\n", PlotKind::Histogram, {}},
        Case{"rows past 1500", numberedLines(1600), PlotKind::Histogram, {{Kind::RowsPastLimit, 1501, 1500}}},
        Case{"two numbers a line for a histogram",
             "1 2\r\n3 4\r\n5 6\r\n7 8\r\n",
             PlotKind::Histogram,
             {{Kind::FieldsOnLine, 1, 2}, {Kind::FieldsOnLine, 2, 2}, {Kind::RowsNotReached, 3, 4}}},
        Case{"a row whose number was read on the line before",
             "# sizes\n1\n2\n3\n",
             PlotKind::Histogram,
             {{Kind::HeaderReadAsZero, 1, 0, "#"},
              {Kind::HeaderReadAsZero, 1, 0, "sizes"},
              {Kind::FieldsOnLine, 1, 2},
              {Kind::RowsNotReached, 4, 4}}},
        Case{"rows not reached after numbers left on a line",
             "1 2 3 4\n5\n6\n",
             PlotKind::Histogram,
             {{Kind::FieldsLeftOnLine, 1, 3}, {Kind::RowsNotReached, 2, 3}}},
        Case{"rows after more blank lines than the look goes over",
             "1\n2\n\n" + std::string(40000, '\n') + "3\n",
             PlotKind::Histogram,
             {{Kind::RowsAfterBlankLine, 4 + 32768, 3}}},
        Case{"rows after more blanks than the look goes over",
             "1\r\n2\r\n\r\n" + repeated(std::string(30000, ' ') + "\r\n", 20) + "3\r\n",
             PlotKind::Histogram,
             {{Kind::RowsAfterBlankLine, 5, 3}}},
        Case{
            "three numbers on the last line read", "1 2\n3 4 5\n", PlotKind::Scatter, {{Kind::FieldsLeftOnLine, 2, 2}}},
        Case{"two numbers on the one line of a histogram",
             "1 2\r\n",
             PlotKind::Histogram,
             {{Kind::FieldsLeftOnLine, 1, 1}}},
        Case{"blanks only after the last field", "1 2 \t \r\n", PlotKind::Scatter, {}},
        Case{"one number a line for a scatter plot",
             "1\r\n2\r\n3\r\n",
             PlotKind::Scatter,
             {{Kind::FieldsOnLine, 1, 1}, {Kind::FieldsOnLine, 2, 1}, {Kind::FieldsOnLine, 3, 1}},
             FailureNumber::InputPastEndOfFile,
             {false, 4, 1, "", 3}},
        // The blank line's empty field reads as 0, but is no number the file holds.
        Case{"one number a line and a blank line for a scatter plot",
             "1\n2\n3\n\n",
             PlotKind::Scatter,
             {{Kind::FieldsOnLine, 1, 1},
              {Kind::FieldsOnLine, 2, 1},
              {Kind::FieldsOnLine, 3, 1},
              {Kind::NoNumber, 4, 0, ""},
              {Kind::FieldsOnLine, 4, 1}},
             FailureNumber::InputPastEndOfFile,
             {false, 5, 1, "", 3}},
        Case{"a scatter plot of one number a line reads on past the blank line",
             "1\r\n2\r\n\r\n3\r\n",
             PlotKind::Scatter,
             {{Kind::FieldsOnLine, 1, 1},
              {Kind::FieldsOnLine, 2, 1},
              {Kind::NoNumber, 3, 0, ""},
              {Kind::FieldsOnLine, 3, 1},
              {Kind::FieldsOnLine, 4, 1}}},
        Case{"a scatter plot of one number a line stops at the blank line",
             "1\r\n2\r\n\r\n\r\n3\r\n",
             PlotKind::Scatter,
             {{Kind::FieldsOnLine, 1, 1},
              {Kind::FieldsOnLine, 2, 1},
              {Kind::NoNumber, 3, 0, ""},
              {Kind::FieldsOnLine, 3, 1},
              {Kind::NoNumber, 4, 0, ""},
              {Kind::FieldsOnLine, 4, 1},
              {Kind::RowsAfterBlankLine, 5, 3}}},
        Case{"overflow in the second field of line 2",
             "1 2\n3 4E39\n",
             PlotKind::Scatter,
             {},
             FailureNumber::Overflow,
             {false, 2, 2, "4E39", 3}},
        Case{"a line too long",
             "1\r\n" + std::string(40000, 'x') + "\r\n",
             PlotKind::Histogram,
             {},
             FailureNumber::StringTooLong,
             {true, 2, 0, "", 0}}),
    [](const ::testing::TestParamInfo<Case>& param) {
      std::string name;
      // Test names may hold only letters, digits and underscores and must be unique, so two
      // descriptions must differ in more than punctuation. The cast is needed because isalnum is
      // undefined for negative char values.
      for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace hiscat
