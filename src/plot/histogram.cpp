#include <array>
#include <span>
#include <utility>

#include "base/arithmetic.hpp"
#include "console/frames.hpp"
#include "data/data_set.hpp"
#include "plot/axis_labels.hpp"
#include "plot/plot_values.hpp"
#include "plot/plots.hpp"

namespace hiscat {

namespace {

constexpr unsigned char Shade = 177;
constexpr int BarBottomRow = 22;
constexpr std::int16_t BarSpan = 17;

// The columns shared by neighbouring bars, each filled from the top row of
// the named bin down to the bottom row: the upper of the two tops wins.
constexpr std::array<std::pair<int, int>, 18> SideRuns{{
    {1, 8},
    {2, 8},
    {2, 13},
    {3, 13},
    {3, 18},
    {4, 18},
    {4, 23},
    {5, 23},
    {5, 28},
    {6, 28},
    {6, 33},
    {7, 33},
    {7, 38},
    {8, 38},
    {8, 43},
    {9, 43},
    {9, 48},
    {10, 48},
}};

// Every value of the column becomes 0 to 10 between the range's ends. All
// values equal is 0/0 and fails here, before anything is drawn.
void rescale(Column& column, int count, const ValueRange& range) {
  const Extended width = static_cast<Extended>(range.max) - range.min;
  if (count < 1) return;
  if (width == 0) divide(static_cast<Extended>(column[1]) - range.min, width);  // fails
  // The range holds every value, so each quotient lies in 0..1 and neither
  // the division nor the store can fail: they are done directly.
  column.forEachStretch(count, [&](std::span<float> values) {
    for (float& value : values) {
      const Extended offset = static_cast<Extended>(value) - range.min;
      value = static_cast<float>(offset / width * 10);
    }
  });
}

// Bin 1 takes the values below 1, bin k the values from k - 1 up to k, and
// the last bin those from BinCount - 1 on.
int binOf(float v) {
  constexpr auto LastBinStart = static_cast<float>(BinCount - 1);
  return v >= LastBinStart ? BinCount : v >= 1.0f ? static_cast<int>(v) + 1 : 1;
}

// Counts cannot overflow: there are fewer rows than an int holds, and the
// weights' sum was checked as they were read.
void countBins(RunState& state) {
  const DataSet& data = state.data;
  if (data.weighted) {
    std::array<std::int64_t, BinCount> counts{};
    for (int i = 1; i <= data.rowCount; ++i)
      counts[static_cast<std::size_t>(binOf(data.xColumn[i]) - 1)] += data.weights[i];
    for (int k = 1; k <= BinCount; ++k) state.bins[k] = counts[static_cast<std::size_t>(k - 1)];
    return;
  }
  // Four tallies taken in turn, so that neighbouring values in one bin do
  // not wait on each other's count.
  constexpr int Tallies = 4;
  std::array<std::array<std::int32_t, BinCount>, Tallies> counts{};
  std::size_t turn = 0;
  data.xColumn.forEachStretch(data.rowCount, [&](std::span<const float> values) {
    for (const float v : values) {
      ++counts[turn][static_cast<std::size_t>(binOf(v) - 1)];
      turn = (turn + 1) % Tallies;
    }
  });
  for (int k = 1; k <= BinCount; ++k) {
    std::int32_t total = 0;
    for (const auto& tally : counts) total += tally[static_cast<std::size_t>(k - 1)];
    state.bins[k] = total;
  }
}

// Counts become the rows of the bar tops, each in 1..22; no rows at all is
// 0/0 here.
void computeBarTops(RunState& state) {
  state.highestBin = 0;
  for (int k = 1; k <= BinCount; ++k) {
    if (state.bins[k] > state.highestBin) state.highestBin = state.bins[k];
  }
  for (int k = 1; k <= BinCount; ++k) {
    // Exact in Extended for any count; the same product as 16-bit
    // arithmetic gives for the default rows.
    const Extended scaled = static_cast<Extended>(state.bins[k]) * BarSpan;
    state.bins[k] = roundToInteger(BarBottomRow - divide(scaled, state.highestBin));
  }
}

void drawBars(Console& console, RunState& state) {
  for (int k = 1; k <= BinCount; ++k) {
    for (state.barOffset = -2; state.barOffset <= 3; ++state.barOffset) {
      drawCell(console, static_cast<int>(state.bins[k]), 5 * k + state.barOffset, Shade);
    }
  }
  for (const auto& [bin, column] : SideRuns) {
    for (auto row = static_cast<int>(state.bins[bin]); row <= BarBottomRow; ++row)
      drawCell(console, row, column, Shade);
  }
}

}  // namespace

// The value rescale makes k of: the values below it go to bin k at most.
Extended binEdge(const ValueRange& plotted, int k) {
  const Extended width = static_cast<Extended>(plotted.max) - plotted.min;
  return plotted.min + width * k / BinCount;
}

void drawHistogram(Console& console, RunState& state) {
  console.clearScreen();
  state.plotX = scanRange(state.data.xColumn, state.data.rowCount);
  rescale(state.data.xColumn, state.data.rowCount, state.plotX);
  countBins(state);
  state.binCounts = state.bins;
  computeBarTops(state);
  console.clearScreen();
  drawFrame(console, PlotFrame);
  drawBars(console, state);
  if (state.showAxes) drawHistogramAxes(console, state);
  showResultPanel(console, state, PlotKind::Histogram);
}

}  // namespace hiscat
