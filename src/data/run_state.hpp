#pragma once
// Every variable of one run, in one record. The steps of a run are plain
// functions that read and change it.

#include <array>
#include <cstdint>
#include <string>

#include "data/data_notes.hpp"
#include "data/data_set.hpp"
#include "data/read_options.hpp"

namespace hiscat {

constexpr int BinCount = 10;

// Where the plot path stands, kept by its steps as they go so that a failure
// can be told in plain words. Only the run's reports read it.
struct RunStep {
  enum class Stage { Loading, Answering, Transforming, Plotting };
  Stage stage = Stage::Loading;
  // Answering: a transform given on the command line for a menu the run
  // does not offer; transform is the option as written and axis its axis.
  // Transforming: the transform's label ("log(x)", "x^40"), its axis, its
  // kind, and the row at which it stands.
  std::string transform;
  Axis axis = Axis::X;
  AxisTransform::Kind kind = AxisTransform::Kind::None;
  int row = 0;
  // The transforms applied so far, by label; empty for none.
  std::string xTransform;
  std::string yTransform;
};

struct RunState {
  // The data file's name as opened (the bytes standard error shows too)
  // and as the screen shows it, in the code page's codes.
  std::string fileName;
  std::string shownName;
  std::string menuAnswer;
  // How the data file is read (the command line's options).
  ReadOptions reading;
  DataSet data;
  std::string lineText;
  // What the loader saw that was probably not meant, and where it stands.
  DataNotes dataNotes;
  ValueRange rawX;
  ValueRange rawY;
  float xExponent = 0.0f;
  float yExponent = 0.0f;
  ValueRange plotX;
  ValueRange plotY;
  // A bin's count, then the row of its bar's top: a count may pass 16 bits
  // once more rows than MaxRows are read, and 32 bits with weights.
  CheckedArray<std::int64_t, BinCount> bins;
  std::int64_t highestBin = 0;
  std::int16_t barOffset = 0;
  RowArray<std::int16_t> cellColumn;
  RowArray<std::int16_t> cellRow;
  RunStep step;
  // The result panel waits for its key; not when a plot described on the
  // command line goes to a file or a pipe.
  bool panelWaits = true;
  // Beside the screens the run draws: whether the plot also shows its
  // values (--axes), the transform each axis got (x, then y), and each
  // bin's count, kept when bins turns into the bar tops.
  bool showAxes = false;
  std::array<AxisTransform, 2> transforms{};
  CheckedArray<std::int64_t, BinCount> binCounts;
};

// What of the run belongs to one axis.
inline const ValueRange& rawRange(const RunState& state, Axis axis) {
  return axis == Axis::X ? state.rawX : state.rawY;
}
inline const ValueRange& plottedRange(const RunState& state, Axis axis) {
  return axis == Axis::X ? state.plotX : state.plotY;
}
inline float& exponentOf(RunState& state, Axis axis) { return axis == Axis::X ? state.xExponent : state.yExponent; }
inline float exponentOf(const RunState& state, Axis axis) {
  return axis == Axis::X ? state.xExponent : state.yExponent;
}
// The transforms applied to the axis so far, by label.
inline std::string& appliedTransform(RunStep& step, Axis axis) {
  return axis == Axis::X ? step.xTransform : step.yTransform;
}
inline const std::string& appliedTransform(const RunStep& step, Axis axis) {
  return axis == Axis::X ? step.xTransform : step.yTransform;
}

}  // namespace hiscat
