#include "data/time_fields.hpp"

#include <cstddef>
#include <span>

namespace hiscat {

float TimeColumn::keep(const TimePoint& time) {
  if (!range_) {
    first_ = time;
    range_ = TimeRange{time, time};
  } else if (isBefore(time, range_->earliest)) {
    range_->earliest = time;
  } else if (isBefore(range_->latest, time)) {
    range_->latest = time;
  }
  return static_cast<float>(secondsBetween(first_, time));
}

// Rounding keeps the order, so no value falls below the earliest's.
void TimeColumn::finish(Column& column, int count, std::optional<TimeRange>& range) const {
  if (!on_) return;
  range = range_;
  if (!range_) return;
  const auto shift = static_cast<float>(secondsBetween(first_, range_->earliest));
  column.forEachStretch(count, [&](std::span<float> values) {
    for (float& value : values) value -= shift;
  });
}

TimeColumns::TimeColumns(const ReadOptions& options, PlotKind kind)
    : x(options.timeAxes[0], options.localZone),
      y(options.timeAxes[1] && plotKindInfo(kind).columnsPerRow > 1, options.localZone) {}

void TimeColumns::finish(DataSet& data) const {
  x.finish(data.xColumn, data.rowCount, data.times[0]);
  y.finish(data.yColumn, data.rowCount, data.times[1]);
}

bool isDateAlone(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  return true;
}

bool startsTimeOfDay(std::string_view text) {
  return text.size() >= 5 && text[0] >= '0' && text[0] <= '2' && text[1] >= '0' && text[1] <= '9' && text[2] == ':';
}

std::string_view timeFieldOf(const ColumnFields& fields, std::string_view line, int n, std::optional<char> delimiter,
                             std::string& scratch) {
  const std::string_view field = *fields.field(n);
  if (!isDateAlone(field) || (delimiter && *delimiter != ' ' && *delimiter != '\t')) return field;
  // The cut took only the fields asked for: the one after is cut anew.
  ColumnFields more;
  more.cut(line, delimiter, n + 1);
  const std::optional<std::string_view> next = more.field(n + 1);
  if (!next || !startsTimeOfDay(*next)) return field;
  scratch.assign(field);
  scratch += 'T';
  scratch += *next;
  return scratch;
}

}  // namespace hiscat
