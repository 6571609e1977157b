/*
 * Checks reading text into a TimePoint, looking up zone offsets and writing times back as text. A
 * TimePoint holds whole UTC seconds, a fraction counted forward from them and the offset used for
 * display, so the offset changes what is printed but not which instant is meant. Two fixed zone
 * functions stand in for the machine's local zone, which keeps the expected values the same on
 * every machine. Most tests parse through one helper, then compare fields or formatted text.
 */
#include "base/time_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hiscat {
namespace {

// A zone one hour east of UTC in winter and two in summer, changing at 01:00
// UTC on the last Sundays of March and October 2026 (29 March, 25 October).
int centralEurope(std::int64_t utc) {
  constexpr std::int64_t SummerStarts = 1774746000;  // 2026-03-29 01:00:00Z
  constexpr std::int64_t SummerEnds = 1792890000;    // 2026-10-25 01:00:00Z
  // The range is half open: the second at SummerStarts already gives 7200, and the second at
  // SummerEnds gives 3600 again.
  return utc >= SummerStarts && utc < SummerEnds ? 7200 : 3600;
}
int india(std::int64_t) { return 19800; }

// A failed parse is recorded with its text and yields a default TimePoint, so the calling test
// runs on instead of dereferencing an empty optional. With the null default zone, a field that
// names no zone is read as UTC.
TimePoint at(std::string_view text, ZoneOffsetAt zone = nullptr) {
  const std::optional<TimePoint> time = parseTimeText(text, zone);
  EXPECT_TRUE(time) << text;
  return time.value_or(TimePoint{});
}

TEST(TimeText, IsoDatesAndDateTimesInEveryForm) {
  // seconds is the instant in UTC, after the written offset is taken off: 14:05:10+01:00 is
  // 1798034710 - 3600 = 1798031110, while -0530 adds 19800 and gives 1798054510.
  struct Case {
    std::string_view text;
    std::int64_t seconds;
    double fraction;
    int offset;
  };
  const std::vector<Case> cases{
      {"1970-01-01", 0, 0.0, 0},
      {"2026-12-23", 1797984000, 0.0, 0},
      {"2026-12-23T14:05:10", 1798034710, 0.0, 0},
      {"2026-12-23 14:05:10", 1798034710, 0.0, 0},
      {"2026-12-23t14:05", 1798034700, 0.0, 0},
      {"2026-12-23T14:05:10.25", 1798034710, 0.25, 0},
      {"2026-12-23T14:05:10,5Z", 1798034710, 0.5, 0},
      {"2026-12-23T14:05:10+01:00", 1798031110, 0.0, 3600},
      {"2026-12-23T14:05:10-0530", 1798054510, 0.0, -19800},
      {"2026-12-23T14:05:10+02", 1798027510, 0.0, 7200},
      {"  2026-12-23T14:05:10Z\t", 1798034710, 0.0, 0},
      // Leap days: 2024 and 2000 have one, 1900 has none.
      {"2024-02-29", 1709164800, 0.0, 0},
      {"2000-02-29T12:00", 951825600, 0.0, 0},
      // Before 1970 and far after it.
      {"1826-12-23T00:00:01Z", -4513449599, 0.0, 0},
      {"9999-12-31T23:59:59Z", 253402300799, 0.0, 0},
  };
  for (const Case& c : cases) {
    const TimePoint time = at(c.text);
    EXPECT_EQ(time.seconds, c.seconds) << c.text;
    EXPECT_DOUBLE_EQ(time.fraction, c.fraction) << c.text;
    EXPECT_EQ(time.offset, c.offset) << c.text;
  }
}

TEST(TimeText, PlainNumbersAreSecondsOrFromTheirMagnitudeMilliseconds) {
  EXPECT_EQ(at("1799117830").seconds, 1799117830);
  EXPECT_EQ(at("+1799117830").seconds, 1799117830);
  // 1E+11 and more count milliseconds.
  const TimePoint ms = at("1799117830123");
  EXPECT_EQ(ms.seconds, 1799117830);
  EXPECT_NEAR(ms.fraction, 0.123, 1E-9);
  // The two sides of the limit: 99999999999 is still seconds, and one more is read as milliseconds
  // and divided by 1000.
  EXPECT_EQ(at("99999999999").seconds, 99999999999);
  EXPECT_EQ(at("100000000000").seconds, 100000000);
  const TimePoint fraction = at("1799117830.5");
  EXPECT_EQ(fraction.seconds, 1799117830);
  EXPECT_DOUBLE_EQ(fraction.fraction, 0.5);
  // Seconds round down, not toward zero, so the fraction stays non-negative: -1.25 is -2 + 0.75.
  const TimePoint before = at("-1.25");
  EXPECT_EQ(before.seconds, -2);
  EXPECT_DOUBLE_EQ(before.fraction, 0.75);
  EXPECT_EQ(at("1.7E+09").seconds, 1700000000);
}

TEST(TimeText, FieldsThatAreNoTime) {
  // The whole field has to fit, so a valid start with something left over, such as "12mm" or a
  // bare trailing point, is refused. 1E+30 is a well-formed number but far beyond 64-bit seconds.
  for (const char* text : {"", "   ", "abc", "2026-13-01", "2026-02-29", "1900-02-29", "2026-12-32", "2026-12-23T24:00",
                           "2026-12-23T14:60", "2026-12-23T14:05:10+25:00", "2026-12-23T14:05:10 UTC", "2026-12-23x",
                           "26-12-23", "12mm", "1E+30", "-", ".", "2026-12-23T14:05:10."}) {
    EXPECT_FALSE(parseTimeText(text, nullptr)) << text;
  }
}

TEST(TimeText, WithoutAZoneTheTimeCacheAtThatTime) {
  // Winter and summer in the same zone; the offset is the one in force then.
  const TimePoint winter = at("2026-12-23T14:05:10", &centralEurope);
  EXPECT_EQ(winter.seconds, 1798031110);
  EXPECT_EQ(winter.offset, 3600);
  const TimePoint summer = at("2026-07-01T12:00", &centralEurope);
  // Noon at two hours east is 10:00 UTC; using the winter offset would give a value 3600 higher.
  EXPECT_EQ(summer.seconds, 1782900000);
  EXPECT_EQ(summer.offset, 7200);
  // A zone written in the field wins; a number is shown in the local zone.
  EXPECT_EQ(at("2026-07-01T12:00Z", &centralEurope).offset, 0);
  EXPECT_EQ(at("1782900000", &india).offset, 19800);
  EXPECT_EQ(formatTime(at("1782900000", &india), TimeDetail::Second), "2026-07-01 15:30:00+05:30");
}

TEST(TimeText, TheCacheAnswersAsTheZoneDoesAcrossAChange) {
  // One cache serves both loops, so the second starts with whatever the first left in it. The
  // upward steps pass from 5 seconds before the change to 2 after it, the downward ones from 11
  // after to 2 before.
  TimeCache zone(&centralEurope);
  // Every second around the change to summer time, in order and back.
  for (std::int64_t utc = 1774746000 - 2000; utc < 1774746000 + 2000; utc += 7) {
    EXPECT_EQ(zone.offsetAt(utc), centralEurope(utc)) << utc;
  }
  for (std::int64_t utc = 1774746000 + 2000; utc > 1774746000 - 2000; utc -= 13) {
    EXPECT_EQ(zone.offsetAt(utc), centralEurope(utc)) << utc;
  }
}

TEST(TimeText, DifferencesKeepMillisecondsAtAnyDistanceFrom1970) {
  const TimePoint a = at("2226-12-23T14:05:10.001Z");
  const TimePoint b = at("2226-12-23T14:05:10.002Z");
  // One double holding seconds this far from 1970 has steps of about 1E-6, so this tolerance is
  // met only if whole seconds and fractions are subtracted separately.
  EXPECT_NEAR(secondsBetween(a, b), 0.001, 1E-12);
  EXPECT_TRUE(isBefore(a, b));
  EXPECT_FALSE(isBefore(b, a));
  const TimePoint later = movedBy(a, 0.5);
  EXPECT_EQ(later.seconds, a.seconds);
  EXPECT_NEAR(later.fraction, 0.501, 1E-12);
  EXPECT_EQ(movedBy(a, 86400.0).seconds, a.seconds + 86400);
}

TEST(TimeText, ShownAsMuchAsTheRangeNeeds) {
  EXPECT_EQ(timeDetailFor(200.0 * 365 * 86400), TimeDetail::Day);
  EXPECT_EQ(timeDetailFor(50.0 * 86400), TimeDetail::Day);
  // The switch from days to minutes lies above 49 and at or below 50 days; the one from minutes to
  // seconds lies between 2999 and 3000 seconds.
  EXPECT_EQ(timeDetailFor(49.0 * 86400), TimeDetail::Minute);
  EXPECT_EQ(timeDetailFor(3000.0), TimeDetail::Minute);
  EXPECT_EQ(timeDetailFor(2999.0), TimeDetail::Second);
  EXPECT_EQ(timeDetailFor(50.0), TimeDetail::Second);
  EXPECT_EQ(timeDetailFor(1.0), TimeDetail::Millisecond);
  EXPECT_EQ(timeDetailFor(0.0), TimeDetail::Millisecond);

  const TimePoint time = at("2026-12-23T14:05:10.25+01:00");
  EXPECT_EQ(formatDate(time), "2026-12-23");
  // The offset belongs to the time of day, so at Day detail both vanish and formatTime gives the
  // bare date.
  EXPECT_EQ(formatTimeOfDay(time, TimeDetail::Day), "");
  EXPECT_EQ(formatTimeOfDay(time, TimeDetail::Minute), "14:05+01:00");
  EXPECT_EQ(formatTimeOfDay(time, TimeDetail::Second), "14:05:10+01:00");
  EXPECT_EQ(formatTimeOfDay(time, TimeDetail::Millisecond), "14:05:10.250+01:00");
  EXPECT_EQ(formatTime(time, TimeDetail::Millisecond), "2026-12-23 14:05:10.250+01:00");
  EXPECT_EQ(formatTime(time, TimeDetail::Day), "2026-12-23");
  // The date in the time's own zone; a thousandth a hair short is that thousandth.
  EXPECT_EQ(formatTime(at("2026-12-31T23:30-02:00"), TimeDetail::Minute), "2026-12-31 23:30-02:00");
  EXPECT_EQ(formatTime(at("1799117830123"), TimeDetail::Millisecond), "2027-01-05 02:57:10.123Z");
  EXPECT_EQ(formatTime(at("0999-01-01T00:00Z"), TimeDetail::Day), "0999-01-01");
  // The count is negative here, -4513449599, which is day -52239 plus 1 second; division toward
  // zero would give a negative time of day.
  EXPECT_EQ(formatTime(at("1826-12-23T00:00:01Z"), TimeDetail::Second), "1826-12-23 00:00:01Z");
}

}  // namespace
}  // namespace hiscat
