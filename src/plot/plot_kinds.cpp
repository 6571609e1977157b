/*
 * Draws a plot by using its kind as the index into a table of functions, whose order is checked
 * against PlotKinds while compiling.
 */
#include <array>

#include "plot/plots.hpp"

namespace hiscat {

namespace {

// The drawing of each plot kind, in the order of PlotKinds.
struct PlotDrawing {
  PlotKind kind;
  void (*draw)(Console&, RunState&);
};
constexpr auto Drawings = std::to_array<PlotDrawing>({
    {PlotKind::Histogram, drawHistogram},
    {PlotKind::Scatter, drawScatterPlot},
});

constexpr bool drawsEveryKind() {
  // Unequal sizes end the check here, so the loop cannot index past the end of PlotKinds.
  if (Drawings.size() != PlotKinds.size()) return false;
  for (std::size_t k = 0; k < Drawings.size(); ++k) {
    if (Drawings[k].kind != PlotKinds[k].kind) return false;
  }
  return true;
}
static_assert(drawsEveryKind(), "every plot kind has its drawing, in the order of PlotKinds");

}  // namespace

void drawPlot(Console& console, RunState& state, PlotKind kind) {
  // The index has no range check at run time.
  Drawings[static_cast<std::size_t>(kind)].draw(console, state);
}

}  // namespace hiscat
