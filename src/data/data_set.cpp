#include "data/data_set.hpp"

#include <span>

#include "base/time_text.hpp"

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

int leaveOutRowsAtOrBelowZero(DataSet& data, Axis axis, bool pairs) {
  const Column& column = columnOf(data, axis);
  int kept = 0;
  column.forEachStretch(data.rowCount, [&](std::span<const float> values) {
    for (const float value : values) kept += value > 0.0f ? 1 : 0;
  });
  if (kept == 0 || kept == data.rowCount) return 0;
  kept = 0;
  for (int row = 1; row <= data.rowCount; ++row) {
    if (!(column[row] > 0.0f)) {
      // A row left out counts nothing, whatever its weight.
      if (data.weighted) data.weightTotal -= data.weights[row];
      continue;
    }
    ++kept;
    data.xColumn[kept] = data.xColumn[row];
    if (pairs) data.yColumn[kept] = data.yColumn[row];
    if (data.weighted) data.weights[kept] = data.weights[row];
  }
  const int leftOut = data.rowCount - kept;
  data.rowCount = kept;
  // A time axis's rows hold seconds after its earliest: the earliest of the
  // rows kept is that much later, to the precision of the rows' values.
  for (const Axis timed : Axes) {
    std::optional<TimeRange>& range = data.times[axisIndex(timed)];
    if (!range || (timed == Axis::Y && !pairs)) continue;
    Column& times = columnOf(data, timed);
    const ValueRange left = scanRange(times, data.rowCount);
    const TimePoint earliest = range->earliest;
    range = TimeRange{movedBy(earliest, left.min), movedBy(earliest, left.max)};
    times.forEachStretch(data.rowCount, [&](std::span<float> values) {
      for (float& value : values) value -= left.min;
    });
  }
  return leftOut;
}

}  // namespace hiscat
