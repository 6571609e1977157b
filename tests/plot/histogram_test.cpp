#include <array>
#include <vector>

#include "base/failure.hpp"
#include "plot/plots.hpp"
#include "plot_fixture.hpp"
#include "support/golden_screens.hpp"

namespace hiscat {
namespace {

constexpr unsigned char Shade = 177;

using HistogramTest = PlotTest;

std::array<std::int16_t, BinCount> topRows(const RunState& state) {
  std::array<std::int16_t, BinCount> rows{};
  for (int k = 1; k <= BinCount; ++k) rows[static_cast<std::size_t>(k - 1)] = static_cast<std::int16_t>(state.bins[k]);
  return rows;
}

TEST_F(HistogramTest, ElevenValuesDrawTheWholeScreen) {
  load({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  terminal.enter();
  drawHistogram(console, state);

  EXPECT_EQ(testing::screenText(console.screen(), 1, 25), testing::joinRows(testing::HistogramOfOneToEleven));
  EXPECT_EQ(terminal.keysLeft(), 0u);
  EXPECT_EQ(state.highestBin, 2);
  EXPECT_EQ(topRows(state), (std::array<std::int16_t, BinCount>{14, 14, 14, 14, 14, 14, 14, 14, 14, 5}));
  EXPECT_EQ(state.plotX.min, 1.0f);
  EXPECT_EQ(state.plotX.max, 11.0f);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(state.data.xColumn[i], static_cast<float>(i - 1)) << i;
}

TEST_F(HistogramTest, BinsAndBarTops) {
  struct Case {
    const char* name;
    std::vector<float> values;
    std::array<std::int16_t, BinCount> tops;
  };
  std::vector<float> ties(34, 0.0f);
  ties.insert(ties.end(), {5, 5, 5, 10});
  const std::vector<Case> cases = {
      // A value on a threshold counts in the bin to its right.
      {"thresholds", {0, 3, 10}, {5, 22, 22, 5, 22, 22, 22, 22, 22, 5}},
      {"bin 10 takes 9 and 10", {0, 9, 10}, {14, 22, 22, 22, 22, 22, 22, 22, 22, 5}},
      {"just below thresholds", {0, 0.999f, 8.999f, 10}, {5, 22, 22, 22, 22, 22, 22, 22, 14, 14}},
      // 51/34 = 1.5: 20.5 goes to 20; 17/34: 21.5 goes to 22.
      {"ties to even", ties, {5, 22, 22, 22, 22, 20, 22, 22, 22, 22}},
      // Values beyond 1E+11 keep their own range, not the scan's start values.
      {"above 1E+11", {2E+11f, 3E+11f}, {5, 22, 22, 22, 22, 22, 22, 22, 22, 5}},
      {"below -1E+11", {-3E+11f, -2E+11f}, {5, 22, 22, 22, 22, 22, 22, 22, 22, 5}},
      {"1E+11 to 1E+15", {1E+11f, 1E+12f, 1E+13f, 1E+14f, 5E+14f, 1E+15f}, {5, 22, 22, 22, 18, 22, 22, 22, 22, 18}},
  };
  for (const Case& c : cases) {
    testing::VirtualTerminal keys;
    Console plotConsole{keys};
    RunState run;
    for (std::size_t i = 0; i < c.values.size(); ++i) run.data.xColumn[static_cast<int>(i) + 1] = c.values[i];
    run.data.rowCount = static_cast<std::int16_t>(c.values.size());
    run.rawX = scanRange(run.data.xColumn, run.data.rowCount);
    keys.enter();
    drawHistogram(plotConsole, run);
    EXPECT_EQ(topRows(run), c.tops) << c.name;
  }
}

TEST_F(HistogramTest, RescalesAgainstTheTrueRangeOfLargeValues) {
  load({2E+11f, 3E+11f});
  terminal.enter();
  drawHistogram(console, state);
  EXPECT_EQ(state.plotX.min, 2E+11f);
  EXPECT_EQ(state.data.xColumn[1], 0.0f);
  EXPECT_EQ(state.data.xColumn[2], 10.0f);
}

// A bin of more values than 16 bits count, and the panel's count of them.
TEST_F(HistogramTest, BinsCountPast16Bits) {
  std::vector<float> values(40000, 0.0f);
  values.back() = 10.0f;
  load(values);
  terminal.enter();
  drawHistogram(console, state);
  EXPECT_EQ(state.highestBin, 39999);
  // 22 - 17 / 39999 rounds to 22: the lone value's bar stays on the bottom row.
  EXPECT_EQ(topRows(state), (std::array<std::int16_t, BinCount>{5, 22, 22, 22, 22, 22, 22, 22, 22, 22}));
  EXPECT_EQ(cells(15, 60, 68), "n = 40000");
}

TEST_F(HistogramTest, SharedColumnsReachTheUpperNeighbourOnly) {
  load({0, 10});  // bins 1 and 10 full, bins 2 to 9 empty
  terminal.enter();
  drawHistogram(console, state);

  const std::string shade(1, static_cast<char>(Shade));
  // Row 21: only the columns beside the two full bars.
  for (int column = 3; column <= 53; ++column) {
    const bool expected = column == 8 || column == 48;
    EXPECT_EQ(code(21, column) == Shade, expected) << "row 21 column " << column;
  }
  // Row 22: the empty bins' top runs join into one line from column 8 to 48.
  EXPECT_EQ(cells(22, 8, 48), std::string(41, static_cast<char>(Shade)));
  EXPECT_EQ(code(22, 3), ' ');
  EXPECT_EQ(code(22, 53), ' ');
  EXPECT_EQ(cells(5, 3, 8), std::string(6, static_cast<char>(Shade)));
  EXPECT_EQ(cells(5, 48, 53), std::string(6, static_cast<char>(Shade)));
  EXPECT_EQ(code(6, 3), ' ');  // no side run on the outer columns
  EXPECT_EQ(code(6, 53), ' ');
}

TEST_F(HistogramTest, EqualValuesOrNoRowsFailBeforeAnythingIsDrawn) {
  struct Case {
    const char* name;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"all equal", {3, 3, 3}},           {"one row", {7}},
      {"the scan start value", {1E+11f}}, {"minus the scan start value", {-1E+11f}},
      {"one row beyond 1E+11", {5E+11f}}, {"no rows", {}},
  };
  for (const Case& c : cases) {
    RunState run;
    for (std::size_t i = 0; i < c.values.size(); ++i) run.data.xColumn[static_cast<int>(i) + 1] = c.values[i];
    run.data.rowCount = static_cast<std::int16_t>(c.values.size());
    run.rawX = scanRange(run.data.xColumn, run.data.rowCount);
    expectOverflowBeforeDrawing(c.name, run, drawHistogram);
  }
}

TEST_F(HistogramTest, PanelShowsTheRawRangeAfterATransform) {
  load({1, 10, 100});
  // As the log transform leaves the column; the raw range stays as read.
  state.data.xColumn[1] = 0;
  state.data.xColumn[2] = 1;
  state.data.xColumn[3] = 2;
  terminal.enter();
  drawHistogram(console, state);
  EXPECT_EQ(cells(4, 60, 70), "x-min = 1  ");
  EXPECT_EQ(cells(6, 60, 70), "x-max = 100");
  EXPECT_EQ(state.plotX.max, 2.0f);
}

}  // namespace
}  // namespace hiscat
