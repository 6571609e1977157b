/*
 * Checks how a scatter plot maps points to screen cells, marks them with O and adds the result
 * panel. Points go into one-based columns, drawScatterPlot scans their ranges into plotX and
 * plotY, and cellColumn and cellRow keep the cell of each row. The plot area spans columns 3 to 53
 * and rows 3 to 22, with the smallest y at the bottom. The tests cover exact cells, shared cells,
 * large row counts, and the different outcomes of empty and degenerate data.
 */
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "plot/plots.hpp"
#include "plot_fixture.hpp"

namespace hiscat {
namespace {

using ScatterPlotTest = PlotTest;

// Compares all 25 screen rows at once, so frame, marks and panel are checked together, including
// that nothing else was drawn.
TEST_F(ScatterPlotTest, ThreePointsDrawTheWholeScreen) {
  loadPairs({{0, 0}, {1, 1}, {2, 2}});
  terminal.enter();
  drawScatterPlot(console, state);

  EXPECT_EQ(testing::screenText(console.screen(), 1, 25),
            testing::joinRows({
                "",
                " ╔═══════════════════════════════════════════════════╗ ╔═════════════════════╗",
                " ║                                                  O║ ║                     ║",
                " ║                                                   ║ ║   x-min = 0         ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║   x-max = 2         ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║   y-min = 0         ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║   y-max = 2         ║",
                " ║                         O                         ║ ║                     ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║   n = 3             ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║                     ║",
                " ║                                                   ║ ║   press ENTER to    ║",
                " ║                                                   ║ ║   continue ...      ║",
                " ║O                                                  ║ ║                     ║",
                " ╚═══════════════════════════════════════════════════╝ ╚═════════════════════╝",
                "",
                "",
            }));
  // 22 - 9.5 is a tie and goes to the even row.
  EXPECT_EQ(state.cellColumn[2], 28);
  // The middle point lies halfway in both ranges: column 3 + 50 * 0.5 = 28, and row 22 - 19 * 0.5
  // = 12.5, rounded to 12.
  EXPECT_EQ(state.cellRow[2], 12);
  // The scripted Enter was used up by the panel's wait.
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ScatterPlotTest, PointsLandInTheirCells) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> points;
    std::vector<std::pair<int, int>> cells;  // (row, column) of each point
  };
  // In "quarter" the middle point lies at 0.25 of both ranges. Its column is 3 + 12.5 = 15.5, a
  // tie that goes to the even 16, and its row is 22 - 4.75 = 17.25, which rounds to 17.
  const std::vector<Case> cases = {
      {"corners", {{0, 0}, {1, 1}}, {{22, 3}, {3, 53}}},
      {"falling", {{10, -5}, {-10, 5}}, {{22, 53}, {3, 3}}},
      // Values beyond 1E+11 keep their own ranges.
      {"above 1E+11", {{2E+11f, 5E+11f}, {3E+11f, 6E+11f}}, {{22, 3}, {3, 53}}},
      {"quarter", {{0, 0}, {1, 1}, {4, 4}}, {{22, 3}, {17, 16}, {3, 53}}},
  };
  for (const Case& c : cases) {
    // Each case gets its own terminal, console and state, so no mark or cell from an earlier case
    // can satisfy a later one.
    testing::VirtualTerminal keys;
    Console plotConsole{keys};
    RunState run;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      run.data.xColumn[static_cast<int>(i) + 1] = c.points[i].first;
      run.data.yColumn[static_cast<int>(i) + 1] = c.points[i].second;
    }
    run.data.rowCount = static_cast<std::int16_t>(c.points.size());
    // Scanned here because the loader would have done so before drawing. The panel shows these raw
    // ranges, while the cells come from the plot's own.
    run.rawX = scanRange(run.data.xColumn, run.data.rowCount);
    run.rawY = scanRange(run.data.yColumn, run.data.rowCount);
    keys.enter();
    drawScatterPlot(plotConsole, run);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      EXPECT_EQ(run.cellRow[index], c.cells[i].first) << c.name << " point " << index;
      EXPECT_EQ(run.cellColumn[index], c.cells[i].second) << c.name << " point " << index;
      // The stored cell and the screen are checked separately: a right cell with a missing mark
      // would pass the two checks above.
      EXPECT_EQ(plotConsole.screen().cell(c.cells[i].first, c.cells[i].second).code, 'O')
          << c.name << " point " << index;
    }
  }
}

// More rows than the default and than 16 bits count: every row gets its
// cell, and the panel counts them all.
TEST_F(ScatterPlotTest, FortyThousandRowsEachGetACell) {
  std::vector<std::pair<float, float>> points(40000, {0.0f, 0.0f});
  // One point has to differ, or both ranges would have no width and the plot would fail with
  // Overflow. It is the last row, so reaching it also proves that the whole column was scanned.
  points.back() = {1.0f, 1.0f};
  loadPairs(points);
  terminal.enter();
  drawScatterPlot(console, state);
  // Row 39999 is the last of the equal points and row 40000 the only one in the opposite corner,
  // so a loop that ended early would show in either.
  EXPECT_EQ(state.cellColumn[39999], 3);
  EXPECT_EQ(state.cellRow[39999], 22);
  EXPECT_EQ(state.cellColumn[40000], 53);
  EXPECT_EQ(state.cellRow[40000], 3);
  EXPECT_EQ(cells(15, 60, 68), "n = 40000");
}

// The third point is close enough to the first two to share their cell: column 3 + 0.05 rounds to
// 3 and row 22 - 0.019 to 22. Four points therefore leave two marks.
TEST_F(ScatterPlotTest, PointsInOneCellShowOneMark) {
  loadPairs({{0, 0}, {0, 0}, {0.001f, 0.001f}, {1, 1}});
  terminal.enter();
  drawScatterPlot(console, state);
  int marks = 0;
  for (int r = 3; r <= 22; ++r) {
    // The comparison adds 1 for a mark and 0 otherwise. The loops stay inside the frame, so
    // letters of the panel are not counted.
    for (int c = 3; c <= 53; ++c) marks += code(r, c) == 'O';
  }
  EXPECT_EQ(marks, 2);
}

// Unlike the histogram, a scatter plot without rows does not fail. The scan's start values, 1E+11
// and -1E+11, differ, so the range counts as having a width, and the panel shows them as they are.
TEST_F(ScatterPlotTest, NoRowsShowTheEmptyFrameAndTheScanStartValues) {
  load({}, {});
  terminal.enter();
  drawScatterPlot(console, state);

  for (int r = 3; r <= 22; ++r) EXPECT_EQ(cells(r, 3, 53), std::string(51, ' ')) << "row " << r;
  EXPECT_EQ(code(2, 2), 201);
  EXPECT_EQ(code(23, 54), 188);
  EXPECT_EQ(cells(4, 60, 73), "x-min = 1E+11 ");
  EXPECT_EQ(cells(6, 60, 73), "x-max =-1E+11 ");
  EXPECT_EQ(cells(9, 60, 73), "y-min = 1E+11 ");
  EXPECT_EQ(cells(11, 60, 73), "y-max =-1E+11 ");
  EXPECT_EQ(cells(15, 60, 65), "n = 0 ");
}

// One axis without spread is enough to fail, even when the other is fine; a single row has none on
// either. The raw ranges are left unscanned, since the failure comes before the panel would show
// them.
TEST_F(ScatterPlotTest, EqualValuesFailBeforeAnythingIsDrawn) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> points;
  };
  const Case cases[] = {
      {"equal x", {{1, 0}, {1, 5}}},
      {"equal y", {{0, 2}, {5, 2}}},
      {"one row", {{3, 4}}},
  };
  for (const Case& c : cases) {
    RunState run;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      run.data.xColumn[static_cast<int>(i) + 1] = c.points[i].first;
      run.data.yColumn[static_cast<int>(i) + 1] = c.points[i].second;
    }
    run.data.rowCount = static_cast<std::int16_t>(c.points.size());
    expectOverflowBeforeDrawing(c.name, run, drawScatterPlot);
  }
}

// The histogram rescales its x column in place, but the scatter plot must leave both columns as
// loaded and put its results into the cell arrays and plot ranges.
TEST_F(ScatterPlotTest, ColumnsStayAsTheyWere) {
  loadPairs({{1, 10}, {2, 20}, {3, 30}});
  terminal.enter();
  drawScatterPlot(console, state);
  EXPECT_EQ(state.data.xColumn[2], 2.0f);
  EXPECT_EQ(state.data.yColumn[3], 30.0f);
  EXPECT_EQ(state.plotY.min, 10.0f);
  EXPECT_EQ(state.plotY.max, 30.0f);
}

}  // namespace
}  // namespace hiscat
