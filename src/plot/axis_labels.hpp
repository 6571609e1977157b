#pragma once
// --axes: a plot's values written where the plot and the panel leave the
// screen blank (the title row, the row under the frames, the blank rows
// above the bars, the gap between the frames and the panel's empty rows),
// never over a cell that either draws.

#include "console/console.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// The title, every bin's count above its bar and every second bin edge
// under the frame, in the file's units. After the bars, before the panel.
void drawHistogramAxes(Console& console, const RunState& state);
// The title and five values of each axis, in the file's units: x under the
// frame, y in the panel at a tick between the frames. After the marks,
// before the panel.
void drawScatterAxes(Console& console, const RunState& state);

}  // namespace hiscat
