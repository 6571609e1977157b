#pragma once
// The two axes of a plot and the transform an axis's values may get. The
// column an axis reads is in data_set.hpp, its share of the run in
// run_state.hpp.

#include <array>
#include <cstddef>

namespace hiscat {

enum class Axis { X, Y };

// In the order the loader reads a row's numbers.
inline constexpr std::array<Axis, 2> Axes{Axis::X, Axis::Y};

// The axis's place in a per-axis table: 0 for x, 1 for y.
constexpr std::size_t axisIndex(Axis axis) { return axis == Axis::X ? 0 : 1; }
// The axis in the program's words: 'x' or 'y'.
constexpr char axisLetter(Axis axis) { return axis == Axis::X ? 'x' : 'y'; }

struct AxisTransform {
  enum class Kind { None, Log, Ln, Power };
  Kind kind = Kind::None;
  float exponent = 0.0f;
};

}  // namespace hiscat
