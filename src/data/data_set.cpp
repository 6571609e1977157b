#include "data/data_set.hpp"

namespace hiscat {

ValueRange scanRange(const Column& column, int count) {
  ValueRange range{1E+11f, -1E+11f};
  for (int i = 1; i <= count; ++i) {
    const float value = column[i];
    if (value < range.min) range.min = value;
    if (value > range.max) range.max = value;
  }
  return range;
}

}  // namespace hiscat
