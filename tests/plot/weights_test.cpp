// Weights (-w): a table of values and their counts draws, screen for screen
// (with its values shown or not), what the table with each row written out
// that many times draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "data/loader.hpp"
#include "plot/plots.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

struct Drawn {
  std::string screen;
  DataSet data;
  ValueRange rawX;
  DataNotes notes;
};

// Reads the text by columns and draws the plot with its panel, which does
// not wait.
Drawn draw(const std::string& text, PlotKind kind, const ReadOptions& options, bool axes = false) {
  testing::VirtualTerminal terminal;
  Console console{terminal};
  RunState state;
  state.fileName = "data.txt";
  state.reading = options;
  state.panelWaits = false;
  state.showAxes = axes;
  testing::MemoryFiles files;
  files.add("data.txt", text);
  loadData(state, kind, files);
  drawPlot(console, state, kind);
  return {testing::screenText(console.screen()), state.data, state.rawX, state.dataNotes};
}

ReadOptions columns(int x, int y, int weights) {
  ReadOptions options;
  options.xField = x;
  options.yField = y;
  options.weightField = weights;
  return options;
}

// A row's fields as written, and how many times the row stands for.
struct Row {
  std::string fields;
  int count;
};

struct WeightCase {
  const char* name;
  PlotKind kind;
  std::vector<Row> rows;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class Weights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(Weights, DrawWhatTheRowsWrittenOutDraw) {
  const WeightCase& c = GetParam();
  std::string weighted;
  std::string written;
  int total = 0;
  for (const Row& row : c.rows) {
    weighted += "  " + std::to_string(row.count) + " " + row.fields + "\n";
    for (int k = 0; k < row.count; ++k) written += row.fields + "\n";
    total += row.count;
  }
  const bool pairs = c.kind == PlotKind::Scatter;
  const Drawn got = draw(weighted, c.kind, columns(2, pairs ? 3 : 0, 1));
  const Drawn want = draw(written, c.kind, columns(1, pairs ? 2 : 0, 0));
  EXPECT_EQ(got.screen, want.screen);
  // With its values shown (--axes): the bins' counts are the counts'.
  EXPECT_EQ(draw(weighted, c.kind, columns(2, pairs ? 3 : 0, 1), true).screen,
            draw(written, c.kind, columns(1, pairs ? 2 : 0, 0), true).screen);
  EXPECT_EQ(countedRows(got.data), total);
  EXPECT_EQ(countedRows(want.data), total);
  EXPECT_EQ(got.notes.count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Weights,
    ::testing::Values(
        WeightCase{"ThreeValuesAsUniqCountsThem", PlotKind::Histogram, {{"10", 3}, {"25", 12}, {"40", 5}}},
        WeightCase{"EveryBinAndTheEdges",
                   PlotKind::Histogram,
                   {{"0", 1}, {"0.5", 7}, {"1.5", 2}, {"2.5", 30}, {"4.5", 9}, {"8.9", 4}, {"9.5", 11}, {"10", 6}}},
        WeightCase{"ZeroCountsAreNoRowsNotEvenForTheRange",
                   PlotKind::Histogram,
                   {{"-50", 0}, {"5", 2}, {"7", 3}, {"1000", 0}}},
        WeightCase{"OneRowOfManyCountsBesideOthers", PlotKind::Histogram, {{"1", 1}, {"2", 200}, {"3", 1}}},
        WeightCase{
            "ScatterPlotMarksEveryCountedRow", PlotKind::Scatter, {{"1 1", 5}, {"2 4", 0}, {"3 9", 2}, {"4 16", 1}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Counts past 32 bits: n is their sum, and the bars stand as for the same
// proportions in small counts.
TEST(WeightsBeyondTheRows, CountsPastThirtyTwoBits) {
  const Drawn big = draw("3000000000 1\n1000000000 2\n", PlotKind::Histogram, columns(2, 0, 1));
  const Drawn small = draw("3 1\n1 2\n", PlotKind::Histogram, columns(2, 0, 1));
  EXPECT_EQ(countedRows(big.data), 4000000000);
  EXPECT_EQ(big.data.rowCount, 2);
  const auto rows = [](const std::string& screen) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(screen.substr(at, end - at));
    }
    lines.push_back(screen.substr(at));
    return lines;
  };
  const std::vector<std::string> bigRows = rows(big.screen);
  const std::vector<std::string> smallRows = rows(small.screen);
  ASSERT_EQ(bigRows.size(), smallRows.size());
  for (std::size_t r = 0; r < bigRows.size(); ++r) {
    if (r + 1 == 15) {
      EXPECT_NE(bigRows[r].find("n = 4000000000"), std::string::npos) << bigRows[r];
    } else {
      EXPECT_EQ(bigRows[r], smallRows[r]) << "row " << r + 1;
    }
  }
}

// Lines whose count is missing or no whole number from 0 are left out, one
// counted note for each reason; the rows kept are counted as before.
TEST(WeightsBeyondTheRows, LinesWithoutACountAreLeftOutAndNoted) {
  const Drawn got =
      draw("4 10\n-3 20\n2.5 30\n5\n7.0 40\nmany 50\n1E3 60\n2 70\n", PlotKind::Histogram, columns(2, 0, 1));
  EXPECT_EQ(got.data.rowCount, 3);
  EXPECT_EQ(countedRows(got.data), 4 + 7 + 2);
  EXPECT_EQ(got.rawX.min, 10.0f);
  EXPECT_EQ(got.rawX.max, 70.0f);
  ASSERT_EQ(got.notes.kept.size(), 2u);
  EXPECT_EQ(got.notes.kept[0].kind, DataNote::Kind::FieldWithoutCount);
  EXPECT_EQ(got.notes.kept[0].line, 2);
  EXPECT_EQ(got.notes.kept[0].text, "-3");
  EXPECT_EQ(got.notes.kept[0].lines, 4);
  EXPECT_EQ(got.notes.kept[1].kind, DataNote::Kind::NoField);
  EXPECT_EQ(got.notes.kept[1].line, 4);
  EXPECT_EQ(got.notes.kept[1].lines, 1);
}

// -n counts the rows read, not their counts; n > the counts read.
TEST(WeightsBeyondTheRows, TheRowLimitCountsRows) {
  ReadOptions options = columns(2, 0, 1);
  options.rowLimit = 2;
  const Drawn got = draw("0 1\n5 2\n6 3\n7 4\n", PlotKind::Histogram, options);
  EXPECT_EQ(got.data.rowCount, 2);
  EXPECT_EQ(got.data.overLimit, 1);
  EXPECT_EQ(countedRows(got.data), 11);
  EXPECT_NE(got.screen.find("n > 11"), std::string::npos);
}

TEST(WeightsBeyondTheRows, ASumPastSixtyFourBitsFailsAtItsLine) {
  std::string text;
  for (int k = 0; k < 10000; ++k) text += "999999999999999 1\n";
  ReadOptions options = columns(2, 0, 1);
  options.rowLimit = ReadOptions::AllRows;
  RunState state;
  state.fileName = "data.txt";
  state.reading = options;
  testing::MemoryFiles files;
  files.add("data.txt", text);
  try {
    loadData(state, PlotKind::Histogram, files);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::Overflow);
    EXPECT_EQ(failure.detail(), "the counts of --weights add up to more than 9,223,372,036,854,775,807");
    EXPECT_EQ(state.dataNotes.reading.line, 9224);
  }
}

}  // namespace
}  // namespace hiscat
