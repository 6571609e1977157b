// Rows that lie plainly in a block (a number alone on its line, with data
// after it there) are taken a line at a time by both passes. Cut into blocks
// of one byte, no row lies so, and every line and field goes the long way:
// the two readings must agree on everything the loader leaves behind.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;

struct Reading {
  std::optional<FailureNumber> failure;
  int rows = 0;
  int overLimit = 0;
  std::string lineText;
  std::vector<float> x, y;
  std::vector<std::tuple<DataNote::Kind, int, int, std::string, int>> notes;
  int noteCount = 0;
  std::tuple<bool, int, int, std::string, int> place;
  bool headerLike = false;

  bool operator==(const Reading&) const = default;
};

Reading read(const std::string& bytes, PlotKind kind, std::size_t blockSize, std::size_t rowLimit) {
  testing::MemoryFiles files(blockSize);
  files.add("data.txt", bytes);
  RunState state;
  state.fileName = "data.txt";
  state.reading.rowLimit = rowLimit;
  Reading r;
  try {
    loadData(state, kind, files);
  } catch (const Failure& failure) {
    r.failure = failure.number();
  }
  r.rows = state.data.rowCount;
  r.overLimit = state.data.overLimit;
  r.lineText = state.lineText;
  for (int i = 1; !r.failure && i <= r.rows; ++i) {
    r.x.push_back(state.data.xColumn[i]);
    if (kind == PlotKind::Scatter) r.y.push_back(state.data.yColumn[i]);
  }
  const DataNotes& notes = state.dataNotes;
  for (const DataNote& note : notes.kept)
    r.notes.emplace_back(note.kind, note.line, note.detail, note.text, note.lines);
  r.noteCount = notes.count;
  const ReadPlace& at = notes.reading;
  r.place = {at.countingPass, at.line, at.field, at.text, at.numbersRead};
  r.headerLike = notes.headerLike;
  return r;
}

void PrintTo(const Reading& r, std::ostream* os) {
  *os << "rows " << r.rows << ", over " << r.overLimit << ", " << r.notes.size() << " notes of " << r.noteCount
      << ", at line " << std::get<1>(r.place) << " field " << std::get<2>(r.place) << ", numbers "
      << std::get<4>(r.place) << (r.failure ? ", failed" : "");
}

struct PlainCase {
  const char* name;
  std::string bytes;
  std::size_t rowLimit = MaxRows;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainRows : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainRows, ReadTheSameInOneBlockAsByteByByte) {
  const PlainCase& c = GetParam();
  for (const PlotKind kind : {PlotKind::Histogram, PlotKind::Scatter}) {
    SCOPED_TRACE(kind == PlotKind::Histogram ? "histogram" : "scatter plot");
    EXPECT_EQ(read(c.bytes, kind, testing::MemoryBytes::WholeFile, c.rowLimit), read(c.bytes, kind, 1, c.rowLimit));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loader, PlainRows,
    ::testing::Values(PlainCase{"LineFeeds", "1\n2.5\n-3\n+4\n.5\n6.\n7\n"},
                      PlainCase{"CrLfAndLoneCr", "1\r\n2\r3\r\n4\n5\r6"}, PlainCase{"NoLineEndAtTheEnd", "10\n20\n30"},
                      // The value pass comes to a line in the middle: its
                      // rest is the next field, and the line has two.
                      PlainCase{"AfterACommaOrABlank", "1,2\n3\n4 5\n6\n7\n8\n"},
                      PlainCase{"LinesOfTwoThenOne", "1 2\n3 4\n5\n6\n7\n8\n9\n10\n"},
                      PlainCase{"NotPlainBetween", "1\n2\n3e2\n4\n&H10\n5\n1.5.5\n6\n12345678901234567\n7\n"},
                      PlainCase{"TextAfterAndNoNumber", "1\n2x\n3\nabc\n4\n5\n"},
                      PlainCase{"AHeaderLine", "Size\n1\n2\n3\n4\n"},
                      PlainCase{"BlanksAndTabs", "1\n 2\n3 \n4\t\n5\t6\n7\n8\n"},
                      PlainCase{"NulsAndCtrlZ", "1\n2\0\n3\n\0004\n5\n6\x1a\n7\n"s},
                      PlainCase{"ABlankLineEndsTheRows", "1\n2\n3\n\n4\n5\n"},
                      PlainCase{"PairsBySeparator", "1 2\n3,4\n5\t6\n7  8\n9 ,10\n11, 12\n13 14\n15 16\n"},
                      // A pair that starts in the middle of a line.
                      PlainCase{"PairsAcrossLines", "1 2 3\n4 5\n6 7\n8 9\n10\n11 12\n13 14\n"},
                      PlainCase{"PairsNotPlain", "1 2\n3 4x\n5 1e2\n6 7\n-8 +9\n.5 6.\n1 2 \n3 4\n"},
                      PlainCase{"LimitInAPlainRun", "1\n2\n3\n4\n5\n6\n7\n", 4},
                      PlainCase{"LimitInARunOfPairs", "1 2\n3 4\n5 6\n7 8\n9 10\n", 3},
                      PlainCase{"LimitAtTheLastLine", "1\n2\n3\n4\n", 4}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat
