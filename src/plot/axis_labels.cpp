#include "plot/axis_labels.hpp"

#include "base/time_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot_values.hpp"

namespace hiscat {

namespace {

constexpr int TitleRow = 1;
constexpr int ScaleRow = 24;  // under the frames
constexpr int LastColumn = 80;
// A value's text at most this wide: neighbouring edges and ticks stand
// ten or more columns apart.
constexpr std::size_t ValueWidth = 8;
constexpr unsigned char TickMark = 196;  // ─, between the frames
constexpr int TickColumn = 55;
constexpr int YValueColumn = 58;  // in the panel, left of its own texts' rows

// The scatter plot's cell of a value: x in columns 3 to 53, y in rows 22
// (the smallest) up to 3.
constexpr int XOrigin = 3;
constexpr int XSpan = 50;
constexpr int YBase = 22;
constexpr int YSpan = 19;
constexpr std::array<int, 5> XTickColumns{3, 16, 28, 41, 53};
constexpr std::array<int, 5> YTickRows{22, 17, 13, 8, 3};

struct Label {
  int column;  // the text is centred here
  std::string text;
};

// Each text centred at its column, kept whole on the row and a blank clear
// of the one before; one that cannot be is left out. Written with the fit
// test only, so that row 24, the text window's last, never scrolls.
void writeCentred(Console& console, int row, const std::vector<Label>& labels) {
  int nextFree = 1;
  for (const Label& label : labels) {
    if (label.text.empty()) continue;
    const int length = static_cast<int>(label.text.size());
    int start = label.column - (length - 1) / 2;
    if (start < nextFree) start = nextFree;
    if (start + length - 1 > LastColumn) continue;
    console.moveTo(row, start);
    console.writeText(label.text);
    nextFree = start + length + 1;
  }
}

// A value that is 0 but for the last bits of its arithmetic (an edge of a
// range from -0.3 to 0.7) shows as 0.
std::vector<std::string> textsAt(const std::vector<std::optional<double>>& values, int significant) {
  double low = 0;
  double high = 0;
  bool first = true;
  for (const auto& value : values) {
    if (!value) continue;
    low = first ? *value : std::min(low, *value);
    high = first ? *value : std::max(high, *value);
    first = false;
  }
  const double nearZero = (high - low) * 1e-6;
  std::vector<std::string> texts;
  for (const auto& value : values) {
    if (!value) {
      texts.emplace_back();
    } else {
      texts.push_back(shortNumber(std::fabs(*value) <= nearZero ? 0.0 : *value, significant));
    }
  }
  return texts;
}

bool allFit(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (text.size() > ValueWidth) return false;
  }
  return true;
}

bool neighboursDiffer(const std::vector<std::string>& texts) {
  for (std::size_t k = 1; k < texts.size(); ++k) {
    if (!texts[k].empty() && texts[k] == texts[k - 1]) return false;
  }
  return true;
}

// The values in four digits, or more where that tells neighbours apart,
// or fewer where four do not fit ValueWidth; a value that cannot be
// computed gets no text.
std::vector<std::string> valueTexts(const std::vector<std::optional<double>>& values) {
  constexpr int Fewest = 4;
  constexpr int Most = 7;
  std::vector<std::string> chosen = textsAt(values, Fewest);
  for (int significant = Fewest - 1; significant >= 1 && !allFit(chosen); --significant) {
    chosen = textsAt(values, significant);
  }
  for (int significant = Fewest + 1; significant <= Most && allFit(chosen) && !neighboursDiffer(chosen);
       ++significant) {
    std::vector<std::string> texts = textsAt(values, significant);
    if (!allFit(texts)) break;
    chosen = std::move(texts);
  }
  return chosen;
}

// The texts of an axis's values: as times on a time axis, whose values
// are seconds after its earliest.
std::vector<std::string> axisTexts(const RunState& state, Axis axis, const std::vector<std::optional<double>>& values) {
  const std::optional<TimeRange>& times = timeRangeOf(state.data, axis);
  if (!times) return valueTexts(values);
  const double range = secondsBetween(times->earliest, times->latest);
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const auto& value : values) {
    texts.push_back(value ? formatTimeShort(movedBy(times->earliest, *value), range) : std::string());
  }
  return texts;
}

// The axis as plotted: "x", or its transform's label ("log(x)").
std::string axisName(const RunState& state, Axis axis) {
  const std::string& label = appliedTransform(state.step, axis);
  return label.empty() ? std::string(1, axisLetter(axis)) : label;
}

// "NAME - what": the file's name as the screen shows it, its start cut
// where the whole would not fit the row.
void writeTitle(Console& console, const RunState& state, const std::string& what) {
  std::string name = state.shownName.empty() ? state.fileName : state.shownName;
  const std::string rest = " - " + what;
  const std::size_t room = static_cast<std::size_t>(LastColumn) - rest.size();
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  console.moveTo(TitleRow, 1);
  console.writeText(name + rest);
}

}  // namespace

void drawHistogramAxes(Console& console, const RunState& state) {
  writeTitle(console, state, "histogram of " + axisName(state, Axis::X) + " - " + std::to_string(BinCount) + " bins");
  // Each count above its bar, in the four columns that bar alone draws.
  for (int k = 1; k <= BinCount; ++k) {
    const std::string count = shortCount(state.binCounts[k]);
    console.moveTo(static_cast<int>(state.bins[k]) - 1, 5 * k - 1 + static_cast<int>(4 - count.size()) / 2);
    console.writeText(count);
  }
  // Edge k stands under the column between bins k and k + 1.
  const std::array<HistogramBin, BinCount> bins = histogramBins(state);
  std::vector<std::optional<double>> edges;
  std::vector<int> columns;
  for (int k = 0; k <= BinCount; k += 2) {
    edges.push_back(k == 0 ? bins[0].lower : bins[static_cast<std::size_t>(k - 1)].upper);
    columns.push_back(5 * k + 3);
  }
  const std::vector<std::string> texts = axisTexts(state, Axis::X, edges);
  std::vector<Label> labels;
  for (std::size_t i = 0; i < texts.size(); ++i) labels.push_back({columns[i], texts[i]});
  writeCentred(console, ScaleRow, labels);
}

void drawScatterAxes(Console& console, const RunState& state) {
  writeTitle(console, state, "scatter plot of " + axisName(state, Axis::Y) + " against " + axisName(state, Axis::X));
  const auto valueAt = [&](Axis axis, Extended fraction) {
    const ValueRange& range = plottedRange(state, axis);
    const Extended width = static_cast<Extended>(range.max) - range.min;
    return fileValue(state, axis, range.min + fraction * width);
  };
  std::vector<std::optional<double>> xs;
  xs.reserve(XTickColumns.size());
  for (const int column : XTickColumns) xs.push_back(valueAt(Axis::X, static_cast<Extended>(column - XOrigin) / XSpan));
  const std::vector<std::string> xTexts = axisTexts(state, Axis::X, xs);
  std::vector<Label> labels;
  for (std::size_t i = 0; i < xTexts.size(); ++i) labels.push_back({XTickColumns[i], xTexts[i]});
  writeCentred(console, ScaleRow, labels);

  std::vector<std::optional<double>> ys;
  ys.reserve(YTickRows.size());
  for (const int row : YTickRows) ys.push_back(valueAt(Axis::Y, static_cast<Extended>(YBase - row) / YSpan));
  const std::vector<std::string> yTexts = axisTexts(state, Axis::Y, ys);
  for (std::size_t i = 0; i < yTexts.size(); ++i) {
    console.moveTo(YTickRows[i], TickColumn);
    console.writeText(std::string(1, static_cast<char>(TickMark)));
    console.moveTo(YTickRows[i], YValueColumn);
    console.writeText(yTexts[i]);
  }
}

}  // namespace hiscat
