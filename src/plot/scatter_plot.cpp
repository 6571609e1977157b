#include "base/arithmetic.hpp"
#include "console/frames.hpp"
#include "data/data_set.hpp"
#include "plot/axis_labels.hpp"
#include "plot/plots.hpp"

namespace hiscat {

namespace {

constexpr unsigned char Mark = 'O';
constexpr int XOrigin = 3;
constexpr int XSpan = 50;
constexpr int YBase = 22;
constexpr int YSpan = 19;

// Position of value between the range's ends, 0 to 1; equal ends are 0/0.
Extended fraction(float value, const ValueRange& range) {
  const Extended offset = static_cast<Extended>(value) - range.min;
  const Extended width = static_cast<Extended>(range.max) - range.min;
  return divide(offset, width);
}

}  // namespace

void drawScatterPlot(Console& console, RunState& state) {
  console.clearScreen();
  const int count = state.data.rowCount;
  state.plotX = scanRange(state.data.xColumn, count);
  state.plotY = scanRange(state.data.yColumn, count);
  // Every cell is computed before anything is drawn, so a failure leaves the
  // screen cleared and the cursor where the clear put it.
  state.cellColumn.grow(count);
  state.cellRow.grow(count);
  for (int i = 1; i <= count; ++i) {
    state.cellColumn[i] = roundToInteger(fraction(state.data.xColumn[i], state.plotX) * XSpan + XOrigin);
    state.cellRow[i] = roundToInteger(YBase - fraction(state.data.yColumn[i], state.plotY) * YSpan);
  }
  console.clearScreen();
  drawFrame(console, PlotFrame);
  for (int i = 1; i <= count; ++i) drawCell(console, state.cellRow[i], state.cellColumn[i], Mark);
  if (state.showAxes) drawScatterAxes(console, state);
  showResultPanel(console, state, PlotKind::Scatter);
}

}  // namespace hiscat
