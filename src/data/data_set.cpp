/*
 * Finds a column's extremes in one pass, starting both from row 1.
 */
#include "data/data_set.hpp"

#include <span>

namespace hiscat {

ValueRange scanRange(const Column& column, int count) {
  if (count < 1) return ValueRange{1E+11f, -1E+11f};
  float low = column[1];
  float high = low;
  column.forEachStretch(count, [&](std::span<const float> values) {
    for (const float value : values) {
      // A NaN fails both comparisons, so one met after row 1 moves neither bound.
      low = value < low ? value : low;
      high = value > high ? value : high;
    }
  });
  return ValueRange{low, high};
}

}  // namespace hiscat
