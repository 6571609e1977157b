#pragma once
// The fields of a time axis (--time), for the passes: each time read in
// full precision and kept as seconds after the first one kept, so that
// times a millisecond apart stay apart whatever their distance from 1970;
// once every row is in, as seconds after the earliest.

#include <optional>
#include <string>
#include <string_view>

#include "base/time_text.hpp"
#include "data/data_set.hpp"
#include "data/plot_kind.hpp"
#include "data/read_options.hpp"
#include "data/tokenizer.hpp"

namespace hiscat {

class TimeColumn {
 public:
  TimeColumn(bool on, ZoneOffsetAt zone) : on_(on), cache_(zone) {}
  bool on() const { return on_; }
  std::optional<TimePoint> parse(std::string_view text) { return parseTimeText(text, cache_); }
  // The value a kept row holds for the time.
  float keep(const TimePoint& time);
  // The column made seconds after the earliest, and the range set.
  void finish(Column& column, int count, std::optional<TimeRange>& range) const;

 private:
  bool on_;
  TimeCache cache_;
  TimePoint first_;
  std::optional<TimeRange> range_;
};

// The time axes of a pass: x, and y for a kind of two columns.
struct TimeColumns {
  TimeColumns(const ReadOptions& options, PlotKind kind);
  TimeColumn& operator[](int k) { return k == 0 ? x : y; }
  bool any() const { return x.on() || y.on(); }
  void finish(DataSet& data) const;

  TimeColumn x;
  TimeColumn y;
};

// Where blanks separate the fields, a date and the time of day after it
// ("2026-12-23 14:05:10") are one time.
bool isDateAlone(std::string_view text);
bool startsTimeOfDay(std::string_view text);

// By columns: field n of the line as a time's text, the time of day in the
// field after a date alone taken along where blanks separate the fields.
// The view lies in the fields or in scratch.
std::string_view timeFieldOf(const ColumnFields& fields, std::string_view line, int n, std::optional<char> delimiter,
                             std::string& scratch);

}  // namespace hiscat
