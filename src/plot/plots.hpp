#pragma once
// The two plots and the result panel that ends both.

#include "console/console.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// The plot of the kind: one of the two below.
void drawPlot(Console& console, RunState& state, PlotKind kind);
// Rescales, bins and draws the bars, then shows the result panel.
void drawHistogram(Console& console, RunState& state);
// Maps every row to a cell, draws the marks, then shows the result panel.
void drawScatterPlot(Console& console, RunState& state);
// Draws the panel beside the plot and waits for any key (when the run's
// panel waits).
void showResultPanel(Console& console, const RunState& state, PlotKind kind);

}  // namespace hiscat
