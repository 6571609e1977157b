#pragma once
// The plot kinds, and what each needs from the rest of the run. A step that
// depends on the kind asks its description here, so a new kind is one entry
// here plus its drawing (plot/plot_kinds.cpp, which fails to compile until
// the kind has one).

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "data/axis.hpp"

namespace hiscat {

enum class PlotKind { Histogram, Scatter };

struct PlotKindInfo {
  PlotKind kind;
  // The numbers the loader reads a row: x, then y.
  int columnsPerRow;
  // The axes that get a raw range, a transform menu and the panel's
  // minimum and maximum rows: x, or x and y.
  int axisCount;
  // The plot menu's item; the first kind is also the menu's Enter answer.
  std::string_view menuLabel;
  // The kind in running text ("a scatter plot reads two a row").
  std::string_view name;
};

// In the order of the plot menu.
inline constexpr auto PlotKinds = std::to_array<PlotKindInfo>({
    {PlotKind::Histogram, 1, 1, "histogram [enter]", "histogram"},
    {PlotKind::Scatter, 2, 2, "scatter plot", "scatter plot"},
});

constexpr const PlotKindInfo& plotKindInfo(PlotKind kind) { return PlotKinds[static_cast<std::size_t>(kind)]; }
// The axes the kind plots, in order: x, or x and y.
constexpr std::span<const Axis> axesOf(PlotKind kind) {
  return std::span<const Axis>(Axes).first(static_cast<std::size_t>(plotKindInfo(kind).axisCount));
}
constexpr bool describesEveryKindInOrder() {
  for (std::size_t k = 0; k < PlotKinds.size(); ++k) {
    const PlotKindInfo& info = PlotKinds[k];
    if (info.kind != static_cast<PlotKind>(k)) return false;
    if (info.axisCount < 1 || info.axisCount > static_cast<int>(Axes.size())) return false;
  }
  return true;
}
static_assert(describesEveryKindInOrder(), "PlotKinds is indexed by PlotKind, each kind with one or two axes");

}  // namespace hiscat
