#pragma once
// The loaded data and the fixed arrays of a run. Arrays are indexed from 1,
// as the program counts rows, and every access is bounds-checked.

#include <array>
#include <cstdint>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/axis.hpp"
#include "data/plot_kind.hpp"

namespace hiscat {

template <typename T, int Size>
class CheckedArray {
 public:
  T& operator[](int index) {
    check(index);
    return items_[index - 1];
  }
  const T& operator[](int index) const {
    check(index);
    return items_[index - 1];
  }
  static constexpr int size() { return Size; }

 private:
  static void check(int index) {
    if (index < 1 || index > Size) raiseFailure(FailureNumber::SubscriptOutOfRange);
  }
  std::array<T, Size> items_{};
};

using Column = CheckedArray<float, MaxRows>;

struct DataSet {
  Column xColumn;
  Column yColumn;
  std::int16_t rowCount = 0;
  std::int16_t overLimit = 0;  // 1 when the file held more than MaxRows rows
};

// The column that holds the axis's values.
inline Column& columnOf(DataSet& data, Axis axis) { return axis == Axis::X ? data.xColumn : data.yColumn; }
inline const Column& columnOf(const DataSet& data, Axis axis) { return axis == Axis::X ? data.xColumn : data.yColumn; }

struct ValueRange {
  float min = 0.0f;
  float max = 0.0f;
};

// Strict minimum and maximum of column[1..count], starting from 1E+11 and -1E+11.
ValueRange scanRange(const Column& column, int count);

}  // namespace hiscat
