/*
 * Turns text into instants and instants back into text. An instant is held as UTC seconds since
 * 1970, a fraction that counts forward from them, and the zone offset in seconds. Parsing tries a
 * fast fixed-layout read first, then a general date reader or a plain number reader; local times
 * get their offset through the caller's TimeCache. Formatting adds the stored offset back, splits
 * the sum into day and second of day, and cuts the text to the detail asked for.
 */
#include "base/time_text.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace hiscat {

namespace {

constexpr std::int64_t SecondsADay = 86400;
// Beyond this many seconds from 1970 (about 300,000 years) a number is no
// time: the sums of seconds stay far inside 64 bits.
constexpr std::int64_t FarthestSeconds = 10'000'000'000'000;
// A plain number of this magnitude or more counts milliseconds.
constexpr std::int64_t MillisecondsFrom = 100'000'000'000;

struct Civil {
  std::int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(Civil date) {
  // Years are counted from March here, so a leap day falls at the end of its year and January and
  // February belong to the year before.
  const std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
  // An era is 400 years, or 146097 days. Division truncates toward zero, so a negative year is
  // shifted by 399 first to land in the era below.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // The term with 153 gives the days before a month counted from March: January is month 10, and
  // (153 * 10 + 2) / 5 = 306.
  const std::int64_t dayOfYear = (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the day number of 1970-01-01 counted from 0000-03-01. That date has era 4 and day of
  // era 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil, using the same eras and March-based years; the two must be changed
// together.
Civil civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Leap days are taken out before dividing by 365. The last term matters only on the last day of
  // an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The month counted from March. Day of year 306 gives (1530 + 2) / 153 = 10, which becomes
  // January, and the day comes out as 306 - 306 + 1 = 1.
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const auto month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
int daysInMonth(std::int64_t year, int month) {
  constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table directly, so callers must check that it lies in 1 to 12 before
  // they call.
  return month == 2 && isLeapYear(year) ? 29 : Days[month - 1];
}

// Rounds down where plain division rounds toward zero: floorDivide(-1, 86400) is -1, so the second
// before 1970 belongs to the day before.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads text as it goes.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ == text_.size(); }
  // The '\0' at the end matches none of the characters the readers look for, so take() and
  // isDigit() simply fail there.
  char peek() const { return atEnd() ? '\0' : text_[at_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  // Exactly `count` digits.
  std::optional<int> digits(int count) {
    // The position moves only after all digits are read, so a failed call leaves the cursor where
    // it was.
    if (at_ + static_cast<std::size_t>(count) > text_.size()) return std::nullopt;
    int value = 0;
    for (int k = 0; k < count; ++k) {
      const char c = text_[at_ + static_cast<std::size_t>(k)];
      if (!isDigit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    at_ += static_cast<std::size_t>(count);
    return value;
  }
  // A run of digits as a fraction: ".25" gives 0.25 (the point taken before).
  std::optional<double> fractionDigits() {
    const std::size_t start = at_;
    while (isDigit(peek())) ++at_;
    if (at_ == start) return std::nullopt;
    double fraction = 0.0;
    // Digits past the 17th change no double.
    std::string digits("0.");
    // Only the first 17 digits are converted, but the cursor has already passed the whole run, so
    // longer fractions are still accepted.
    digits.append(text_.substr(start, std::min<std::size_t>(at_ - start, 17)));
    std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
    return fraction;
  }
  std::string_view rest() const { return text_.substr(at_); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The instant of a local time, and its offset there. A time the change to
// summer time skips is read with the offset before the change.
TimePoint fromLocal(std::int64_t local, double fraction, TimeCache& zone) {
  // The offset depends on the instant, and the instant on the offset. The local time is first
  // looked up as if it were UTC, then corrected.
  const int guess = zone.offsetAt(local);
  int offset = zone.offsetAt(local - guess);
  // Needed near a change. In a zone going from +2 h to +1 h at 01:00 UTC, local 01:30 first
  // guesses +1 h; 00:30 UTC then gives +2 h, and 23:30 UTC confirms it.
  if (offset != guess) offset = zone.offsetAt(local - offset);
  return {local - offset, fraction, offset};
}

// +hh:mm, +hhmm, +hh, -..., Z; seconds east of UTC.
std::optional<int> zoneOffset(Cursor& in) {
  if (in.take('Z') || in.take('z')) return 0;
  const char sign = in.peek();
  if (sign != '+' && sign != '-') return std::nullopt;
  in.take(sign);
  const std::optional<int> hours = in.digits(2);
  if (!hours || *hours > 23) return std::nullopt;
  int minutes = 0;
  // Minutes may be left out, but anything after the hours must be two digits with an optional
  // colon: +05:30 and +0530 both give 19800, while a bare +05: fails.
  if (!in.atEnd()) {
    in.take(':');
    const std::optional<int> read = in.digits(2);
    if (!read || *read > 59) return std::nullopt;
    minutes = *read;
  }
  const int offset = *hours * 3600 + minutes * 60;
  return sign == '-' ? -offset : offset;
}

std::optional<TimePoint> isoTime(Cursor& in, TimeCache& zone) {
  const std::optional<int> year = in.digits(4);
  if (!year || !in.take('-')) return std::nullopt;
  const std::optional<int> month = in.digits(2);
  if (!month || *month < 1 || *month > 12 || !in.take('-')) return std::nullopt;
  const std::optional<int> day = in.digits(2);
  // The month was checked above, which daysInMonth relies on.
  if (!day || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  std::int64_t local = daysFromCivil({*year, *month, *day}) * SecondsADay;
  double fraction = 0.0;
  // A date alone means midnight at its start in the local zone.
  if (in.atEnd()) return fromLocal(local, fraction, zone);
  if (!in.take('T') && !in.take('t') && !in.take(' ')) return std::nullopt;
  const std::optional<int> hour = in.digits(2);
  if (!hour || *hour > 23 || !in.take(':')) return std::nullopt;
  const std::optional<int> minute = in.digits(2);
  if (!minute || *minute > 59) return std::nullopt;
  int second = 0;
  if (in.take(':')) {
    const std::optional<int> read = in.digits(2);
    // 60 is a leap second, read as the first second after it.
    if (!read || *read > 60) return std::nullopt;
    second = *read;
    if (in.take('.') || in.take(',')) {
      const std::optional<double> part = in.fractionDigits();
      if (!part) return std::nullopt;
      fraction = *part;
    }
  }
  // Second 60 needs no special case: 23:59:60 adds 86400 and so becomes 00:00:00 of the next day.
  local += *hour * 3600 + *minute * 60 + second;
  if (in.atEnd()) return fromLocal(local, fraction, zone);
  const std::optional<int> offset = zoneOffset(in);
  // An explicit offset replaces the local zone, so the cache is not asked. Text left after it
  // rejects the whole time.
  if (!offset || !in.atEnd()) return std::nullopt;
  return TimePoint{local - *offset, fraction, *offset};
}

// Seconds since 1970 as a plain number, or milliseconds where it is large.
std::optional<TimePoint> epochTime(std::string_view text, TimeCache& zone) {
  Cursor in(text);
  const bool negative = in.take('-');
  if (!negative) in.take('+');
  std::int64_t whole = 0;
  int digits = 0;
  while (isDigit(in.peek())) {
    // Eighteen digits fit in 64 bits whatever they are, so the sum cannot overflow. Leading zeros
    // count too.
    if (++digits > 18) return std::nullopt;
    whole = whole * 10 + (in.peek() - '0');
    in.take(in.peek());
  }
  double fraction = 0.0;
  if (in.take('.')) {
    // A point with no digits after it is accepted if digits came before: "5." is 5, while "."
    // alone fails.
    if (const std::optional<double> read = in.fractionDigits()) {
      fraction = *read;
    } else if (digits == 0) {
      return std::nullopt;
    }
  } else if (digits == 0) {
    return std::nullopt;
  }
  if (!in.atEnd()) {
    // An exponent: read whole as a double.
    if (in.peek() != 'e' && in.peek() != 'E') return std::nullopt;
    double value = 0.0;
    // std::from_chars takes a leading minus but no plus, so the plus is cut off.
    const std::string_view number = text.front() == '+' ? text.substr(1) : text;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The bound keeps the cast to 64 bits below defined, and its negated form also rejects a NaN.
    if (error != std::errc() || end != number.data() + number.size() || !(std::fabs(value) < 1E+18)) {
      return std::nullopt;
    }
    // The magnitude replaces what was read before the exponent: "1.5e3" first gave 1 and 0.5, and
    // now gives 1500 and 0. The sign is applied at the end.
    const double magnitude = std::floor(std::fabs(value));
    whole = static_cast<std::int64_t>(magnitude);
    fraction = std::fabs(value) - magnitude;
  }
  if (whole >= MillisecondsFrom) {
    // The remainder must be taken before the division. 1766498710250 leaves 250, so the result is
    // 1766498710 seconds and a fraction of 0.25.
    const double milliseconds = static_cast<double>(whole % 1000) + fraction;
    whole /= 1000;
    fraction = milliseconds / 1000.0;
  }
  // Tested after the milliseconds are converted, so the limit applies to seconds in both forms.
  if (whole > FarthestSeconds) return std::nullopt;
  if (negative && (whole != 0 || fraction != 0.0)) {
    // The fraction must count forward from the whole second, so -1.25 becomes -2 and 0.75.
    whole = fraction > 0.0 ? -whole - 1 : -whole;
    fraction = fraction > 0.0 ? 1.0 - fraction : 0.0;
  }
  return TimePoint{whole, fraction, zone.offsetAt(whole)};
}

// Expects a value that is not negative, and keeps only its last two decimal digits.
std::string twoDigits(std::int64_t value) {
  std::string text(2, '0');
  text[0] = static_cast<char>('0' + value / 10 % 10);
  text[1] = static_cast<char>('0' + value % 10);
  return text;
}

// The local clock of the time: whole seconds in its zone and thousandths.
struct LocalClock {
  std::int64_t days;
  std::int64_t secondOfDay;
  int milliseconds;
};
LocalClock localClock(const TimePoint& time) {
  // A fraction a hair below a whole thousandth is that thousandth.
  auto milliseconds = static_cast<int>(std::floor(time.fraction * 1000.0 + 1E-6));
  std::int64_t local = time.seconds + time.offset;
  // The carry comes before the split into days, so a time rounded up at the end of 23:59:59 also
  // moves to the next date.
  if (milliseconds >= 1000) {
    milliseconds -= 1000;
    ++local;
  }
  // Rounding down keeps secondOfDay within 0 to 86399 before 1970 too: local second -1 is day -1,
  // second 86399.
  const std::int64_t days = floorDivide(local, SecondsADay);
  return {days, local - days * SecondsADay, milliseconds};
}

}  // namespace

// Rounding the total down keeps the fraction from going negative: 10.25 moved by -0.5 has a total
// of -0.25, giving second 9 and 0.75. The offset is carried over without asking the zone again.
TimePoint movedBy(const TimePoint& from, double seconds) {
  const double total = from.fraction + seconds;
  const double whole = std::floor(total);
  return {from.seconds + static_cast<std::int64_t>(whole), total - whole, from.offset};
}

int TimeCache::offsetAt(std::int64_t utcSeconds) {
  // With no zone function, local time is UTC.
  if (zone_ == nullptr) return 0;
  for (const Slot& slot : slots_) {
    if (utcSeconds >= slot.start && utcSeconds < slot.start + Quarter) return slot.offset;
  }
  const int offset = zone_(utcSeconds);
  // Kept only for a quarter hour the offset does not change in. A local
  // time asks for two instants an offset apart: the older slot goes.
  const std::int64_t start = floorDivide(utcSeconds, Quarter) * Quarter;
  // Both ends of the quarter hour must agree with the instant asked for. A quarter that fails this
  // is not stored, so its instants ask the zone on each call.
  if (zone_(start) == offset && zone_(start + Quarter - 1) == offset) {
    slots_[next_] = Slot{start, offset};
    next_ = (next_ + 1) % slots_.size();
  }
  return offset;
}

// The common form, 2026-12-23T14:05:10 with a T or a blank and nothing
// after, read at once; nullopt for any other text.
static std::optional<std::int64_t> plainDateTime(std::string_view text, TimeCache& cache) {
  // The length is tested first, which makes the fixed positions below valid.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  for (const std::size_t k : {11, 12, 14, 15, 17, 18}) {
    if (!isDigit(text[k])) return std::nullopt;
  }
  const auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  // The digits and range of the date are checked inside the function given to daysOf; only the
  // clock part is checked outside it.
  const std::optional<std::int64_t> days = cache.daysOf(text.substr(0, 10), [&]() -> std::optional<std::int64_t> {
    for (const std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
      if (!isDigit(text[k])) return std::nullopt;
    }
    const int year = two(0) * 100 + two(2);
    const int month = two(5);
    const int day = two(8);
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    return daysFromCivil({year, month, day});
  });
  const int hour = two(11);
  const int minute = two(14);
  const int second = two(17);
  if (!days || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  return *days * SecondsADay + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::optional<TimePoint> parseTimeText(std::string_view text, TimeCache& cache) {
  // The text is tried untrimmed. A text this rejects goes on to the general readers, which decide
  // whether it is a time at all.
  if (const std::optional<std::int64_t> local = plainDateTime(text, cache)) return fromLocal(*local, 0.0, cache);
  text = trimmed(text);
  // The length test guards text[4]. A shorter text such as "2026-12" goes to epochTime, which
  // rejects it at the '-'.
  if (text.size() >= 10 && text[4] == '-' && isDigit(text[0])) {
    Cursor in(text);
    return isoTime(in, cache);
  }
  if (text.empty()) return std::nullopt;
  return epochTime(text, cache);
}

std::optional<TimePoint> parseTimeText(std::string_view text, ZoneOffsetAt localZone) {
  // This cache lives for one call. To read many texts, pass a TimeCache to the other overload so
  // that its lookups are reused.
  TimeCache zone(localZone);
  return parseTimeText(text, zone);
}

TimeDetail timeDetailFor(double rangeSeconds) {
  // The detail follows a fiftieth of the range: an hour gives 72 seconds and so minutes. Days
  // start at a range of 50 days, and seconds at 50 seconds.
  const double cell = rangeSeconds / 50.0;
  // Written negated so that a NaN ends here along with zero and negative ranges.
  if (!(cell > 0.0)) return TimeDetail::Millisecond;
  if (cell >= static_cast<double>(SecondsADay)) return TimeDetail::Day;
  if (cell >= 60.0) return TimeDetail::Minute;
  if (cell >= 1.0) return TimeDetail::Second;
  return TimeDetail::Millisecond;
}

std::string formatDate(const TimePoint& time) {
  const Civil date = civilFromDays(localClock(time).days);
  std::string text = std::to_string(date.year);
  // Pads to four digits, 33 becoming 0033. The bound of 1000 keeps 4 - text.size() from wrapping
  // below zero. Other years keep the length they have.
  if (date.year >= 0 && date.year < 1000) text.insert(0, 4 - text.size(), '0');
  text += '-';
  text += twoDigits(date.month);
  text += '-';
  text += twoDigits(date.day);
  return text;
}

std::string formatTimeOfDay(const TimePoint& time, TimeDetail detail) {
  if (detail == TimeDetail::Day) return {};
  const LocalClock clock = localClock(time);
  std::string text = twoDigits(clock.secondOfDay / 3600) + ':' + twoDigits(clock.secondOfDay / 60 % 60);
  if (detail != TimeDetail::Minute) text += ':' + twoDigits(clock.secondOfDay % 60);
  if (detail == TimeDetail::Millisecond) {
    text += '.';
    text += static_cast<char>('0' + clock.milliseconds / 100);
    text += twoDigits(clock.milliseconds % 100);
  }
  // The mark depends on the offset alone, so a local zone that stands at zero also gets a Z.
  if (time.offset == 0) return text + 'Z';
  // The sign is written separately so that the divisions work on a positive number: -12600 gives
  // -03:30.
  const int east = time.offset < 0 ? -time.offset : time.offset;
  text += time.offset < 0 ? '-' : '+';
  text += twoDigits(east / 3600) + ':' + twoDigits(east / 60 % 60);
  return text;
}

std::string formatTimeShort(const TimePoint& time, double rangeSeconds) {
  const std::string date = formatDate(time);
  // Taken at full detail, so that hh:mm:ss.mmm has fixed positions for the cuts below, which also
  // drop the zone mark.
  std::string clock = formatTimeOfDay(time, TimeDetail::Millisecond);
  switch (timeDetailFor(rangeSeconds)) {
    case TimeDetail::Day:
      // From two years of 365 days up, the day is cut off, as in 2026-12; below that the year is,
      // as in 12-23. Both cuts count from the end, so longer years work too.
      return rangeSeconds >= 2 * 365.0 * static_cast<double>(SecondsADay) ? date.substr(0, date.size() - 3)
                                                                          : date.substr(date.size() - 5);
    case TimeDetail::Minute: return clock.substr(0, 5);
    case TimeDetail::Second: return clock.substr(0, 8);
    // Seconds and thousandths only: 14:05:10.250 gives 10.250.
    case TimeDetail::Millisecond: return clock.substr(6, 6);
  }
  return clock;
}

std::string formatTime(const TimePoint& time, TimeDetail detail) {
  // Returning early avoids a trailing blank, since formatTimeOfDay gives an empty text for days.
  if (detail == TimeDetail::Day) return formatDate(time);
  return formatDate(time) + ' ' + formatTimeOfDay(time, detail);
}

}  // namespace hiscat
