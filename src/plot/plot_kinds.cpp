#include <array>

#include "plot/plots.hpp"

namespace hiscat {

namespace {

// The drawing of each plot kind, in the order of PlotKinds.
using DrawPlot = void (*)(Console&, RunState&);
constexpr std::array<DrawPlot, PlotKinds.size()> Drawings{drawHistogram, drawScatterPlot};

}  // namespace

void drawPlot(Console& console, RunState& state, PlotKind kind) {
  Drawings[static_cast<std::size_t>(kind)](console, state);
}

}  // namespace hiscat
