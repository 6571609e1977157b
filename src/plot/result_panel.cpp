#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/number_format.hpp"
#include "base/time_text.hpp"
#include "console/frames.hpp"
#include "plot/plots.hpp"

namespace hiscat {

namespace {

constexpr int PanelColumn = 60;

// The raw range of each axis: x, then y.
struct AxisRows {
  int minRow;
  std::string_view minLabel;
  int maxRow;
  std::string_view maxLabel;
};
constexpr std::array<AxisRows, 2> RangeRows{{{4, "x-min =", 6, "x-max ="}, {9, "y-min =", 11, "y-max ="}}};
constexpr bool panelHoldsEveryKind() {
  for (const PlotKindInfo& info : PlotKinds) {
    // showResultPanel indexes RangeRows by axis without a check, so a kind with more axes than
    // entries has to stop the build here.
    if (info.axisCount > static_cast<int>(RangeRows.size())) return false;
  }
  return true;
}
static_assert(panelHoldsEveryKind());

void writeValue(Console& console, int row, std::string_view label, float value) {
  console.moveTo(row, PanelColumn);
  console.writeText(label);
  console.writeLine(formatSingle(value));
}

// A time axis's end: its date after the label, its time of day and zone on
// the row below, as much of it as the range needs.
void writeTime(Console& console, int row, std::string_view label, const TimePoint& time, TimeDetail detail) {
  console.moveTo(row, PanelColumn);
  console.writeText(label);
  console.writeLine(" " + formatDate(time));
  if (detail == TimeDetail::Day) return;
  console.moveTo(row + 1, PanelColumn);
  console.writeLine(formatTimeOfDay(time, detail));
}

// A count as formatInteger writes it, in as many digits as it takes.
std::string countText(std::int64_t count) {
  if (count >= INT16_MIN && count <= INT16_MAX) return formatInteger(static_cast<std::int16_t>(count));
  std::string text(count < 0 ? "" : " ");
  text += std::to_string(count);
  text += ' ';
  return text;
}

}  // namespace

void showResultPanel(Console& console, const RunState& state, PlotKind kind) {
  drawFrame(console, PanelFrame);
  for (const Axis axis : axesOf(kind)) {
    const AxisRows& rows = RangeRows[axisIndex(axis)];
    if (const std::optional<TimeRange>& times = timeRangeOf(state.data, axis)) {
      const TimeDetail detail = timeDetailFor(secondsBetween(times->earliest, times->latest));
      writeTime(console, rows.minRow, rows.minLabel, times->earliest, detail);
      writeTime(console, rows.maxRow, rows.maxLabel, times->latest, detail);
      continue;
    }
    writeValue(console, rows.minRow, rows.minLabel, rawRange(state, axis).min);
    writeValue(console, rows.maxRow, rows.maxLabel, rawRange(state, axis).max);
  }
  // When the limit stopped the reading, the rows read are the limit. With
  // weights n is their sum.
  console.moveTo(15, PanelColumn);
  const std::int64_t counted = countedRows(state.data);
  if (state.data.overLimit == 1) {
    console.writeLine("n > " + std::to_string(counted));
  } else {
    console.writeText("n =");
    console.writeLine(countText(counted));
  }
  console.moveTo(20, PanelColumn);
  console.writeLine("press ENTER to");
  console.moveTo(21, PanelColumn);
  console.writeLine("continue ...");
  if (state.panelWaits) console.waitForKey();
}

}  // namespace hiscat
