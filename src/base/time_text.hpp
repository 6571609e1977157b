#pragma once
// Points in time as a data file writes them, and as the program shows them.
//
// A time is an ISO 8601 date (2026-12-23) or date-time (2026-12-23T14:05:10,
// a blank for the T, minutes alone, a fraction of a second, a zone Z or
// +hh:mm, +hhmm, +hh), or a plain number of seconds since 1970-01-01 UTC;
// a number of magnitude 1E+11 or more counts milliseconds (1E+11 seconds lie
// in the year 5138, 1E+11 milliseconds in 1973). A date or date-time without
// a zone is in the local zone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// The local zone's offset from UTC, in seconds east, at a UTC instant.
using ZoneOffsetAt = int (*)(std::int64_t utcSeconds);

struct TimePoint {
  std::int64_t seconds = 0;  // whole seconds since 1970-01-01 00:00:00 UTC
  double fraction = 0.0;     // and the part of a second, 0 <= fraction < 1
  int offset = 0;            // the zone it is shown in, seconds east of UTC
};

// Seconds from `from` to `to`, in full precision for times close together.
inline double secondsBetween(const TimePoint& from, const TimePoint& to) {
  return static_cast<double>(to.seconds - from.seconds) + (to.fraction - from.fraction);
}
inline bool isBefore(const TimePoint& a, const TimePoint& b) {
  return a.seconds < b.seconds || (a.seconds == b.seconds && a.fraction < b.fraction);
}
// `from` moved on by `seconds`, in the same zone.
TimePoint movedBy(const TimePoint& from, double seconds);

// The time a field's text holds; nullopt when it holds none. Blanks around
// it are allowed. A time without a zone, and a number of seconds, is shown
// in the local zone (UTC without a zone function).
std::optional<TimePoint> parseTimeText(std::string_view text, ZoneOffsetAt localZone);

// How much of a time is shown: the date, then minutes, seconds or thousandths.
enum class TimeDetail { Day, Minute, Second, Millisecond };
// As much as a fiftieth of the range needs (a cell of a plot's width): a
// range of 50 days or more shows days, of 50 minutes minutes, of 50 seconds
// seconds, and below that thousandths. A range of 0 shows thousandths.
TimeDetail timeDetailFor(double rangeSeconds);

// "2026-12-23", in the time's zone.
std::string formatDate(const TimePoint& time);
// "14:05", "14:05:10" or "14:05:10.250", then the zone: "Z" or "+01:00".
// Empty for TimeDetail::Day.
std::string formatTimeOfDay(const TimePoint& time, TimeDetail detail);
// The two joined by a blank: "2026-12-23 14:05:10Z"; the date alone for Day.
std::string formatTime(const TimePoint& time, TimeDetail detail);

// A time in at most 8 characters, for a plot's axis: "2026-12" (a range of
// two years or more), "12-23" (days), "14:05" (minutes), "14:05:10"
// (seconds) or "10.250" (seconds and thousandths), in the time's zone.
std::string formatTimeShort(const TimePoint& time, double rangeSeconds);

// What a column of times asks again and again, kept: the zone function's
// answers for the quarters of an hour in which the offset stays the same
// (so the system is asked once a quarter hour instead of once a field),
// and the days since 1970 of the last date read.
class TimeCache {
 public:
  explicit TimeCache(ZoneOffsetAt zone) : zone_(zone) {}
  int offsetAt(std::int64_t utcSeconds);
  // The days of the date whose text (YYYY-MM-DD) is `key`, as `compute`
  // gives them, computed again only for another date.
  template <typename F>
  std::optional<std::int64_t> daysOf(std::string_view key, F compute) {
    if (key.size() == lastDate_.size() && key.compare(0, key.size(), lastDate_.data(), key.size()) == 0) {
      return lastDays_;
    }
    const std::optional<std::int64_t> days = compute();
    if (days && key.size() == lastDate_.size()) {
      key.copy(lastDate_.data(), key.size());
      lastDays_ = *days;
    }
    return days;
  }

 private:
  static constexpr std::int64_t Quarter = 900;
  struct Slot {
    std::int64_t start = INT64_MIN;  // the quarter's first second
    int offset = 0;
  };
  ZoneOffsetAt zone_;
  std::array<Slot, 2> slots_{};
  std::size_t next_ = 0;
  std::array<char, 10> lastDate_{};
  std::int64_t lastDays_ = 0;
};

// The same as parseTimeText, asking the zone through its cache.
std::optional<TimePoint> parseTimeText(std::string_view text, TimeCache& localZone);

}  // namespace hiscat
