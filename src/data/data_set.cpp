#include "data/data_set.hpp"

namespace hiscat {

ValueRange scanRange(const Column& column, int count) {
  if (count < 1) return ValueRange{1E+11f, -1E+11f};
  ValueRange range{column[1], column[1]};
  for (int i = 2; i <= count; ++i) {
    const float value = column[i];
    if (value < range.min) range.min = value;
    if (value > range.max) range.max = value;
  }
  return range;
}

}  // namespace hiscat
