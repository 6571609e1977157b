#pragma once
// What a plot's cells stand for in the file's own units: the histogram's bin
// edges and counts, the value at a column or row of the scatter plot, each
// taken back through its axis's transform, and the short texts the axes
// show them in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/arithmetic.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// The plotted value of edge k (0 to BinCount) of the histogram's bins: bin
// k holds the values from edge k - 1 up to edge k, the last bin edge
// BinCount as well.
Extended binEdge(const ValueRange& plotted, int k);

// A plotted value of the axis taken back through the axis's transform:
// 10^v for log, e^v for ln, v^(1/a) for a power. None where that cannot be
// computed (it would overflow).
std::optional<double> fileValue(const RunState& state, Axis axis, Extended plotted);

// One bin of the histogram drawn last, as it counted it. The edges are in
// the file's units; where the transform reverses the order (a negative
// power), lower is the larger. The outer edges are the smallest and largest
// value read, as the file holds them.
struct HistogramBin {
  std::optional<double> lower;
  std::optional<double> upper;
  std::int64_t count = 0;
};
std::array<HistogramBin, BinCount> histogramBins(const RunState& state);

// A number in at most `significant` digits, for the axes: "0.25", "-3.5",
// "1000", "12k", "1.5M", "120G", "2.5E-7". Values from 10000 on take a
// suffix (k, M, G, T, P, E), tiny ones an exponent.
std::string shortNumber(double value, int significant);
// A count in at most four characters: "1500", "12k", "1.2M".
std::string shortCount(std::int64_t count);

}  // namespace hiscat
