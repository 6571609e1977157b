#include <array>
#include <utility>

#include "base/arithmetic.hpp"
#include "data/data_set.hpp"
#include "console/frames.hpp"
#include "plot/plots.hpp"

namespace hiscat {

namespace {

constexpr unsigned char Shade = 177;
constexpr int BarBottomRow = 22;
constexpr std::int16_t BarSpan = 17;

// The columns shared by neighbouring bars, each filled from the top row of
// the named bin down to the bottom row: the upper of the two tops wins.
constexpr std::array<std::pair<int, int>, 18> SideRuns{{
    {1, 8}, {2, 8}, {2, 13}, {3, 13}, {3, 18}, {4, 18}, {4, 23}, {5, 23}, {5, 28},
    {6, 28}, {6, 33}, {7, 33}, {7, 38}, {8, 38}, {8, 43}, {9, 43}, {9, 48}, {10, 48},
}};

// Every value of the column becomes 0 to 10 between the range's ends. All
// values equal (within the scan start values) is 0/0 and fails here, before
// anything is drawn.
void rescale(Column& column, int count, const ValueRange& range) {
  for (int i = 1; i <= count; ++i) {
    const Extended offset = static_cast<Extended>(column[i]) - range.min;
    const Extended width = static_cast<Extended>(range.max) - range.min;
    column[i] = storeSingle(divide(offset, width) * 10);
  }
}

void countBins(RunState& state) {
  for (int k = 1; k <= BinCount; ++k) state.bins[k] = 0;
  for (int i = 1; i <= state.data.rowCount; ++i) {
    const float v = state.data.xColumn[i];
    if (v < 1) state.bins[1] = addInteger(state.bins[1], 1);
    for (int k = 2; k <= BinCount - 1; ++k) {
      // Bin k holds [k - 1, k).
      const Extended upper = k;
      if (v >= upper - 1 && v < upper) state.bins[k] = addInteger(state.bins[k], 1);
    }
    if (v >= BinCount - 1) state.bins[BinCount] = addInteger(state.bins[BinCount], 1);
  }
}

// Counts become the rows of the bar tops; no rows at all is 0/0 here.
void computeBarTops(RunState& state) {
  state.highestBin = 0;
  for (int k = 1; k <= BinCount; ++k) {
    if (state.bins[k] > state.highestBin) state.highestBin = state.bins[k];
  }
  for (int k = 1; k <= BinCount; ++k) {
    const Extended scaled = multiplyInteger(state.bins[k], BarSpan);
    state.bins[k] = roundToInteger(BarBottomRow - divide(scaled, state.highestBin));
  }
}

void drawBars(Console& console, RunState& state) {
  for (int k = 1; k <= BinCount; ++k) {
    for (state.barOffset = -2; state.barOffset <= 3; ++state.barOffset) {
      drawCell(console, state.bins[k], 5 * k + state.barOffset, Shade);
    }
  }
  for (const auto& [bin, column] : SideRuns) {
    for (int row = state.bins[bin]; row <= BarBottomRow; ++row) drawCell(console, row, column, Shade);
  }
}

}  // namespace

void drawHistogram(Console& console, RunState& state) {
  console.clearScreen();
  state.plotX = scanRange(state.data.xColumn, state.data.rowCount);
  rescale(state.data.xColumn, state.data.rowCount, state.plotX);
  countBins(state);
  computeBarTops(state);
  console.clearScreen();
  drawFrame(console, PlotFrame);
  drawBars(console, state);
  showResultPanel(console, state, PlotKind::Histogram);
}

}  // namespace hiscat
