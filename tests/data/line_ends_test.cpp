// Line ends and tabs: a line ends at CR LF, at a lone CR and at a lone LF
// in every file, in both passes, and a tab is a blank in data files. Every
// case is read at every block size.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "base/number_parse.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;
using testing::MemoryBytes;

// Runs the loader's two passes apart, countRows for the rows and the last line and readValues for
// the numbers, and checks both against one table of files. Calling them directly lets the value
// pass read past a blank line at which the count stops. Further tests cover the longest line, a
// whole load of a tab-separated file, and typed answers, where the tab rule does not hold.
constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, MemoryBytes::WholeFile};

// What the counting pass gives: the rows before the first blank line or the end, and the text of
// the line it read last.
struct Counted {
  int rows = 0;
  std::string lastLine;
};

// Makes a new source for each call, because a pass uses its source up.
Counted count(const std::string& bytes, std::size_t blockSize) {
  MemoryBytes source(std::make_shared<const std::string>(bytes), blockSize);
  DataSet data;
  Counted counted;
  countRows(source, data, counted.lastLine);
  counted.rows = data.rowCount;
  return counted;
}

// The first `fields` numeric fields, as a histogram reads them.
std::vector<float> fieldsOf(const std::string& bytes, std::size_t fields, std::size_t blockSize) {
  MemoryBytes source(std::make_shared<const std::string>(bytes), blockSize);
  DataSet data;
  // Sets the row count by hand, as a histogram takes one field a row. The file 1, blank line, 2
  // counts as 1 row, but asking for three fields shows that the value pass reads it as 1, 0, 2.
  data.rowCount = static_cast<std::int16_t>(fields);
  readValues(source, data, PlotKind::Histogram);
  std::vector<float> values;
  for (int i = 1; i <= data.rowCount; ++i) values.push_back(data.xColumn[i]);
  return values;
}

struct Case {
  const char* what;
  std::string bytes;
  int rows;
  std::string lastLine;
  // The length of this list also decides how many fields are read, so it must not be longer than
  // the file can supply.
  std::vector<float> fields;  // the first fields of the value pass
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::string nameOf(const ::testing::TestParamInfo<Case>& param) {
  std::string name;
  for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class LineEnds : public ::testing::TestWithParam<Case> {};

// The name is about line ends, not row counts: a blank line stops the count but is a field of 0 to
// the value pass, so rows and fields often differ in number.
TEST_P(LineEnds, BothPassesReadTheSameLines) {
  const Case& c = GetParam();
  for (const std::size_t blockSize : BlockSizes) {
    SCOPED_TRACE(blockSize);
    const Counted counted = count(c.bytes, blockSize);
    EXPECT_EQ(counted.rows, c.rows);
    EXPECT_EQ(counted.lastLine, c.lastLine);
    EXPECT_EQ(fieldsOf(c.bytes, c.fields.size(), blockSize), c.fields);
  }
}

// CR LF is one line end, even with a NUL between, but LF CR is two and leaves a blank line, so 1
// LF CR 2 counts 1 row and reads 1, 0, 2. A line of NULs alone is blank as well. Rows with NULs
// need the s suffix, as a plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    EveryLineEnd, LineEnds,
    ::testing::Values(Case{"LF first", "1\n2\n3\n", 3, "3", {1, 2, 3}},
                      Case{"LF first, then a CR alone", "1\n2\r3\n", 3, "3", {1, 2, 3}},
                      Case{"LF first, then CR LF as one line end", "1\n2\r\n3\n", 3, "3", {1, 2, 3}},
                      Case{"LF first, two LFs make a blank line", "1\n\n2\n", 1, "", {1, 0, 2}},
                      Case{"LF first, a CR after an LF is a line end", "1\n\r2\n", 1, "", {1, 0, 2}},
                      Case{"LF first, blanks before the LF", "1  \n2 \t\n3", 3, "3", {1, 2, 3}},
                      Case{"CR LF, then a lone LF makes a blank line", "1\r\n\n2\r\n", 1, "", {1, 0, 2}},
                      Case{"CR alone first, then an LF", "1\r2\n3\r", 3, "3", {1, 2, 3}},
                      Case{"CR LF and lone LFs mixed", "1\r\n2\n3\r\n4\n", 4, "4", {1, 2, 3, 4}},
                      Case{"no line end at all", "  7 8", 1, "  7 8", {7, 8}},
                      Case{"NULs before the first LF", "1\0\0\n2\n"s, 2, "2", {1, 2}},
                      Case{"NUL between CR and LF", "1\r\0\n2\r\n"s, 2, "2", {1, 2}},
                      Case{"NULs, then an LF first", "\0\0\n1\n"s, 0, "", {0, 1}},
                      Case{"Ctrl-Z before the first line end", "1 2\x1a\n3\n", 1, "1 2", {1, 2}},
                      Case{"an LF first past a long line", std::string(300, ' ') + "5\n6\n", 2, "6", {5, 6}}),
    nameOf);

// Tabs beside a comma or line end belong to that separator and add no empty field: 1, tab, comma,
// 2 reads as 1 and 2, not 1, 0, 2. The last line still keeps its tabs as they stand in the file.
INSTANTIATE_TEST_SUITE_P(
    TabIsABlank, LineEnds,
    ::testing::Values(Case{"tab between numbers", "1\t2\n3\t4\n", 2, "3\t4", {1, 2, 3, 4}},
                      Case{"tabs and blanks make a blank line", "1\r\n \t \r\n2\r\n", 1, " \t ", {1, 0, 2}},
                      Case{"a tab takes a comma along", "1\t,2\t\t,\t3", 1, "1\t,2\t\t,\t3", {1, 2, 3}},
                      Case{"a tab takes a line end along", "1\t\r\n2\t\n3", 3, "3", {1, 2, 3}},
                      Case{"tabs before a field", "\t\t5,\t6", 1, "\t\t5,\t6", {5, 6}}),
    nameOf);

// Returns the number of the failure the action raises. If none comes, the test is marked as
// failed, but the function still has to return something, hence the empty value.
FailureNumber failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  ADD_FAILURE() << "no failure raised";
  return FailureNumber{};
}

// A line feed after the longest line ends it.
TEST(LineEndsAtTheLineLimit, FirstLineFeedAfter32767Bytes) {
  // One digit and 32766 blanks make 32767 bytes, the most a line may hold; blanks count towards
  // the length.
  const std::string longest = "5" + std::string(32766, ' ');
  // Blocks of 1000 spread the line over 33 blocks, so its length has to be carried from block to
  // block.
  for (const std::size_t blockSize : {std::size_t{1000}, MemoryBytes::WholeFile}) {
    SCOPED_TRACE(blockSize);
    const Counted counted = count(longest + "\n6\n", blockSize);
    EXPECT_EQ(counted.rows, 2);
    EXPECT_EQ(counted.lastLine, "6");
    EXPECT_EQ(fieldsOf(longest + "\n6\n", 2, blockSize), (std::vector<float>{5, 6}));
    // One blank more, and the same line feed comes too late.
    EXPECT_EQ(failureOf([&] { count(longest + " \n6\n", blockSize); }), FailureNumber::StringTooLong);
  }
}

// Goes through loadData, so that both passes must agree: two rows counted, then x and y taken in
// turn from each line.
TEST(TabIsABlank, ScatterOfATabSeparatedLinuxFile) {
  testing::MemoryFiles files;
  files.add("t.txt", "1\t2\n3\t4\n");
  RunState state;
  state.fileName = "t.txt";
  loadData(state, PlotKind::Scatter, files);
  EXPECT_EQ(state.data.rowCount, 2);
  EXPECT_EQ(state.data.xColumn[1], 1.0f);
  EXPECT_EQ(state.data.yColumn[1], 2.0f);
  EXPECT_EQ(state.data.xColumn[2], 3.0f);
  EXPECT_EQ(state.data.yColumn[2], 4.0f);
}

// In a data file the same bytes are two fields, 1 and 2.
TEST(TabIsABlank, OnlyInDataFiles) {
  // A typed answer still reads a tab inside a number as nothing.
  EXPECT_EQ(parseNumber("1\t2", NumberRules::Keyboard), 12.0f);
}

}  // namespace
}  // namespace hiscat
