#pragma once
// The loaded data and the arrays of a run. Arrays are indexed from 1, as the
// program counts rows, and every access is bounds-checked.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "base/time_text.hpp"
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

// A per-row array: MaxRows entries of 0 from the start, as a run of the
// default rows has always had, and more once more rows are kept. It grows
// in pieces of fixed size, so growing never copies what it holds and its
// memory follows the rows kept.
template <typename T>
class RowArray {
 public:
  RowArray() { grow(MaxRows); }
  // An array a run may not use at all: count entries to start with.
  explicit RowArray(int count) { grow(count); }

  T& operator[](int index) {
    check(index);
    return pieces_[piece(index - 1)][within(index - 1)];
  }
  const T& operator[](int index) const {
    check(index);
    return pieces_[piece(index - 1)][within(index - 1)];
  }
  int size() const { return size_; }
  // Calls f with each stretch of rows 1..count in turn, as a span, for the
  // loops over every row that need no index of their own.
  template <typename F>
  void forEachStretch(int count, F f) {
    stretchesOf(*this, count, f);
  }
  template <typename F>
  void forEachStretch(int count, F f) const {
    stretchesOf(*this, count, f);
  }
  // At least count entries; the new ones are 0.
  void grow(int count) {
    if (count <= size_) return;
    const auto pieces = static_cast<std::size_t>((count - 1) / PieceSize) + 1;
    while (pieces_.size() < pieces) pieces_.emplace_back(PieceSize);
    size_ = count;
  }

 private:
  // Small enough that the default rows take a page or two of each array,
  // which is all a short run touches.
  static constexpr int PieceBits = 11;
  static constexpr int PieceSize = 1 << PieceBits;

  // The one walk for both: the spans are of const T where the array is const.
  template <typename Self, typename F>
  static void stretchesOf(Self& self, int count, F& f) {
    if (count > self.size_) raiseFailure(FailureNumber::SubscriptOutOfRange);
    for (int first = 0; first < count; first += PieceSize) {
      auto& values = self.pieces_[piece(first)];
      f(std::span(values.data(), static_cast<std::size_t>(std::min(PieceSize, count - first))));
    }
  }

  void check(int index) const {
    if (index < 1 || index > size_) raiseFailure(FailureNumber::SubscriptOutOfRange);
  }
  static std::size_t piece(int offset) { return static_cast<std::size_t>(offset >> PieceBits); }
  static std::size_t within(int offset) { return static_cast<std::size_t>(offset & (PieceSize - 1)); }

  std::vector<std::vector<T>> pieces_;
  int size_ = 0;
};

using Column = RowArray<float>;

// The earliest and latest time of a time axis (--time), in full precision.
struct TimeRange {
  TimePoint earliest;
  TimePoint latest;
};

struct DataSet {
  Column xColumn;
  Column yColumn;
  int rowCount = 0;
  std::int16_t overLimit = 0;  // 1 when the file held more rows than the run reads
  // By axisIndex: for a time axis its range, its column holding each row's
  // seconds after the earliest; nullopt for an axis of numbers.
  std::array<std::optional<TimeRange>, 2> times;
  // By axisIndex: the values in the file differ, though all round to one
  // single. Looked into only where the column's range is 0.
  std::array<bool, 2> roundedAlike{};
  // With weights (-w): each row's count at 1..rowCount, and their sum.
  bool weighted = false;
  RowArray<std::int64_t> weights{0};
  std::int64_t weightTotal = 0;
};

inline const std::optional<TimeRange>& timeRangeOf(const DataSet& data, Axis axis) {
  return data.times[axisIndex(axis)];
}

// What the rows stand for, as the panel counts them: the sum of their
// weights, or the rows themselves.
inline std::int64_t countedRows(const DataSet& data) { return data.weighted ? data.weightTotal : data.rowCount; }

// The column that holds the axis's values.
inline Column& columnOf(DataSet& data, Axis axis) { return axis == Axis::X ? data.xColumn : data.yColumn; }
inline const Column& columnOf(const DataSet& data, Axis axis) { return axis == Axis::X ? data.xColumn : data.yColumn; }

struct ValueRange {
  float min = 0.0f;
  float max = 0.0f;
};

// Minimum and maximum of column[1..count]; for no values at all, the start
// values 1E+11 and -1E+11.
ValueRange scanRange(const Column& column, int count);

// Leaves out the rows whose value on the axis is 0 or below, the rest kept
// in order, x and y alike for a kind of two columns, and their weights; a
// time axis's range becomes that of the rows kept. Returns how many were left out; leaves
// every row where none is above 0.
int leaveOutRowsAtOrBelowZero(DataSet& data, Axis axis, bool pairs);

}  // namespace hiscat
