#include <string_view>

#include "console/number_text.hpp"
#include "console/frames.hpp"
#include "plot/plots.hpp"

namespace hiscat {

namespace {

constexpr int PanelColumn = 60;

void writeValue(Console& console, int row, std::string_view label, float value) {
  console.moveTo(row, PanelColumn);
  console.writeText(label);
  console.writeLine(formatSingle(value));
}

}  // namespace

void showResultPanel(Console& console, const RunState& state, PlotKind kind) {
  drawFrame(console, PanelFrame);
  writeValue(console, 4, "x-min =", state.rawX.min);
  writeValue(console, 6, "x-max =", state.rawX.max);
  if (kind == PlotKind::Scatter) {
    writeValue(console, 9, "y-min =", state.rawY.min);
    writeValue(console, 11, "y-max =", state.rawY.max);
  }
  console.moveTo(15, PanelColumn);
  if (state.data.overLimit == 1) {
    console.writeLine("n > 1500");
  } else {
    console.writeText("n =");
    console.writeLine(formatInteger(state.data.rowCount));
  }
  console.moveTo(20, PanelColumn);
  console.writeLine("press ENTER to");
  console.moveTo(21, PanelColumn);
  console.writeLine("continue ...");
  console.waitForKey();
}

}  // namespace hiscat
