/*
 * Checks the arithmetic functions against exact values at the edges of their ranges and against
 * the failure numbers they raise. A value case calls the function and compares the result; a
 * failure case wraps the call in a lambda for failureOf, which turns the thrown Failure into a
 * plain number. The functions take or give Extended, whose precision depends on the build, so two
 * tests look at its digit count before choosing or adding expectations. The tests share no state
 * and can run in any order.
 */
#include "base/arithmetic.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/failure.hpp"

namespace hiscat {
namespace {

// Runs f and gives the number of the failure it raised, or 0 if none.
template <typename F>
int failureOf(F f) {
  try {
    // The result of f is dropped, since only the throw matters here.
    f();
  } catch (const Failure& failure) {
    // Nothing but Failure is caught: another exception type leaves the helper, and GoogleTest
    // reports it as a failed test.
    return static_cast<int>(failure.number());
  }
  return 0;
}

// Written out as literals, so a changed value in the failure enumeration shows up as failing
// tests.
constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int DivisionByZero = 11;

TEST(RoundToInteger, NearestWithTiesToEven) {
  struct Case {
    Extended value;
    int expected;
  };
  const Case cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {13.5L, 14},
      {20.5L, 20},
      {21.5L, 22},
      {22.5L, 22},
      {-0.5L, 0},
      {0.5L, 0},
      {1.5L, 2},
      {-1.5L, -2},
      {2.4999L, 2},
      {2.5001L, 3},
      {-2.6L, -3},
      {0, 0},
      {32767.4L, 32767},
      {-32768.4L, -32768},
      {-32768.5L, -32768},  // the tie goes to the even end of the range
      {std::nextafter(0.5L, 0.0L), 0},
      {std::nextafter(0.5L, 1.0L), 1},
  };
  for (const Case& c : cases) {
    // The cast serves the message alone. The two neighbours of 0.5 both print as 0.5 there, so
    // tell them apart by the expected value.
    EXPECT_EQ(roundToInteger(c.value), c.expected) << static_cast<double>(c.value);
  }
}

// The limits are uneven because ties go to even: 32767.5 rounds to 32768 and is out, while
// -32768.5 rounds to -32768 and is still in, so the negative side starts at -32768.6. Comparisons
// with NaN are false, so a range check has to be phrased to refuse it as well.
TEST(RoundToInteger, OverflowOutsideSixteenBits) {
  const Extended cases[] = {32767.5L,
                            32768.0L,
                            -32768.6L,
                            -32769.0L,
                            1e30L,
                            -1e30L,
                            std::numeric_limits<Extended>::infinity(),
                            std::numeric_limits<Extended>::quiet_NaN()};
  for (Extended value : cases) {
    EXPECT_EQ(failureOf([&] { roundToInteger(value); }), Overflow) << static_cast<double>(value);
  }
}

TEST(StoreSingle, RoundsToNearestEven) {
  EXPECT_EQ(storeSingle(1.0L / 3.0L), 1.0f / 3.0f);
  EXPECT_EQ(storeSingle(1.0L + std::ldexp(1.0L, -24)), 1.0f);  // tie, down to even
  // Singles just above 1 are 2^-23 apart, so 3 * 2^-24 lies halfway between 1 + 2^-23 and 1 +
  // 2^-22, and the even one is the upper. With the tie above, which goes down, this rules out both
  // rounding halves up and cutting off.
  EXPECT_EQ(storeSingle(1.0L + 3 * std::ldexp(1.0L, -24)), 1.0f + std::ldexp(1.0f, -22));
  EXPECT_EQ(storeSingle(-2.5L), -2.5f);
  // Too small: rounded, to zero if need be, never a failure.
  EXPECT_EQ(storeSingle(1e-50L), 0.0f);
  // The smallest subnormal single has to survive; flushing subnormals to zero would break this.
  EXPECT_EQ(storeSingle(std::ldexp(1.0L, -149)), std::numeric_limits<float>::denorm_min());
}

TEST(StoreSingle, LargestSingleBoundary) {
  // FLT_MAX is (2^24 - 1) * 2^104; halfway to 2^128 is 2^128 - 2^103.
  const Extended halfway = std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103);
  EXPECT_EQ(storeSingle(FLT_MAX), FLT_MAX);
  EXPECT_EQ(storeSingle(-static_cast<Extended>(FLT_MAX)), -FLT_MAX);
  EXPECT_EQ(storeSingle(std::nextafter(halfway, 0.0L)), FLT_MAX);
  // The last significand bit of FLT_MAX is odd, so the tie goes up to 2^128, which no single
  // holds.
  EXPECT_EQ(failureOf([&] { storeSingle(halfway); }), Overflow);
  EXPECT_EQ(failureOf([&] { storeSingle(-halfway); }), Overflow);
  EXPECT_EQ(failureOf([] { storeSingle(1e39L); }), Overflow);
  EXPECT_EQ(failureOf([] { storeSingle(std::numeric_limits<Extended>::quiet_NaN()); }), Overflow);
  EXPECT_EQ(failureOf([] { storeSingle(-std::numeric_limits<Extended>::infinity()); }), Overflow);
}

TEST(Divide, QuotientsAndFailures) {
  EXPECT_EQ(divide(6, 3), 2);
  EXPECT_EQ(divide(1, 4), 0.25L);
  // A zero dividend over zero gives Overflow, not DivisionByZero, so the divisor alone does not
  // decide the failure.
  EXPECT_EQ(failureOf([] { divide(0, 0); }), Overflow);
  EXPECT_EQ(failureOf([] { divide(-0.0L, 0); }), Overflow);
  EXPECT_EQ(failureOf([] { divide(1, 0); }), DivisionByZero);
  EXPECT_EQ(failureOf([] { divide(-1, 0); }), DivisionByZero);
  EXPECT_EQ(failureOf([] { divide(1, -0.0L); }), DivisionByZero);
  EXPECT_EQ(failureOf([] { divide(std::numeric_limits<Extended>::quiet_NaN(), 1); }), Overflow);
  // An underflowing quotient is just rounded.
  EXPECT_EQ(failureOf([] { divide(std::numeric_limits<Extended>::denorm_min(), 4); }), 0);
}

TEST(NaturalLog, DomainAndValues) {
  EXPECT_EQ(naturalLog(1), 0);
  EXPECT_NEAR(static_cast<double>(naturalLog(std::exp(1.0L))), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(naturalLog(1e-45L)), -103.616329, 1e-5);
  EXPECT_EQ(failureOf([] { naturalLog(0); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { naturalLog(-0.0L); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { naturalLog(-1); }), IllegalFunctionCall);
}

// The logarithms of singles (what the transforms take) bit for bit, as the
// screens were made with them: near 1, where the x87 keeps the digits of
// x - 1, across the decades, and at the ends of the single range. With the
// x87's double-extended format they are the maths library's logl, within
// one unit in the last place of the true value; with double, the true value
// rounded.
TEST(NaturalLog, ExactBitPatterns) {
  struct Case {
    float value;
    long double extended;
    double plain;
  };
  // clang-format off
  const Case cases[] = {
      {0x1p+0f, 0x0p+0L, 0x0p+0},  // 1
      {0x1.fffffep-1f, -0x8.000004000002aabp-27L, -0x1.0000008000005p-24},  // 0.99999994
      {0x1.000002p+0f, 0xf.fffff0000015556p-27L, 0x1.fffffe000002bp-24},  // 1.00000012
      {0x1.6b851ep-1f, -0xa.f5ae4cbda315989p-5L, -0x1.5eb5c997b462bp-2},  // 0.709999979
      {0x1.4a3d7p+0f, 0x8.26076022ce28833p-5L, 0x1.04c0ec0459c51p-2},  // 1.28999996
      {0x1p+1f, 0xb.17217f7d1cf79acp-4L, 0x1.62e42fefa39efp-1},  // 2
      {0x1.5bf0a8p+1f, 0xf.fffff7d922f51a3p-4L, 0x1.fffffefb245eap-1},  // 2.71828175
      {0x1.4p+3f, 0x9.35d8dddaaa8ac17p-2L, 0x1.26bb1bbb55516p+1},  // 10
      {0x1.99999ap-4f, -0x9.35d8dcdaaa8ae17p-2L, -0x1.26bb1b9b55516p+1},  // 0.100000001
      {0x1.f4p+9f, 0xd.d0c54cc7ffd0223p-1L, 0x1.ba18a998fffap+2},  // 1000
      {0x1.2p+7f, 0x9.f08b5e69cf3e734p-1L, 0x1.3e116bcd39e7dp+2},  // 144
      {0x1p-2f, -0xb.17217f7d1cf79acp-3L, -0x1.62e42fefa39efp+0},  // 0.25
      {0x1.89374cp-10f, -0xd.012c2d1758631d6p-1L, -0x1.a02585a2eb0c6p+2},  // 0.00150000001
      {0x1.e240b4p+16f, 0xb.b940d9c0cd50a2bp+0L, 0x1.77281b3819aa1p+3},  // 123456.703
      {0x1p+24f, 0x8.51591f9dd5b9b41p+1L, 0x1.0a2b23f3bab73p+4},  // 16777216
      {0x1.74876ep+36f, 0xc.aa0a30e0af7eff8p+1L, 0x1.9541461c15efep+4},  // 9.9999998e+10
      {0x1.fffffep+127f, 0xb.17217f5d1cf78acp+3L, 0x1.62e42feba39efp+6},  // 3.40282347e+38
      {0x1p-126f, -0xa.eac4f97f2883bc5p+3L, -0x1.5d589f2fe5107p+6},  // 1.17549435e-38
      {0x1p-149f, -0xc.e8ecfe67a3b83a2p+3L, -0x1.9d1d9fccf477p+6},  // 1.40129846e-45
      {0x1.fffffcp-127f, -0xa.eac4f9bf2883fc5p+3L, -0x1.5d589f37e5108p+6},  // 1.17549421e-38
  };
  // clang-format on
  for (const Case& c : cases) {
    const Extended expected = std::numeric_limits<Extended>::digits == 64 ? static_cast<Extended>(c.extended)
                                                                          : static_cast<Extended>(c.plain);
    // The single widens to Extended exactly, so a difference in the result comes from the
    // logarithm and not from its argument.
    const Extended logarithm = naturalLog(c.value);
    EXPECT_EQ(logarithm, expected) << std::hexfloat << "ln " << c.value << " = " << logarithm << ", not " << expected;
    // EXPECT_EQ takes -0 and 0 as equal; the sign is compared apart so that ln 1 must be +0.
    EXPECT_EQ(std::signbit(logarithm), std::signbit(expected)) << std::hexfloat << c.value;
  }
}

TEST(Power, ValuesIncludingNegativeBases) {
  struct Case {
    Extended base, exponent, expected;
  };
  // A negative base needs a whole exponent, whose parity gives the sign: (-2)^3 is -8, (-2)^2 is
  // 4. At the size of 1e30 the representable numbers are all even, hence 1 for the base -1.
  const Case cases[] = {
      {2, 10, 1024}, {-2, 3, -8}, {-2, 2, 4},   {-2, -1, -0.5L}, {-3, 0, 1},
      {0, 0, 1},     {0, 2, 0},   {4, 0.5L, 2}, {10, -2, 0.01L}, {-1, 1e30L, 1},
  };
  for (const Case& c : cases) {
    // The tolerance is absolute: it absorbs the inexact 0.01, but doubles near 1024 are more than
    // 1e-13 apart, so that case must match exactly.
    EXPECT_NEAR(static_cast<double>(power(c.base, c.exponent)), static_cast<double>(c.expected), 1e-15)
        << static_cast<double>(c.base) << " ^ " << static_cast<double>(c.exponent);
  }
  if constexpr (std::numeric_limits<Extended>::digits == 64) {
    // Doubles near 2e18 are 256 apart, so there the added 1 would be lost and the even exponent
    // would give 1.
    EXPECT_EQ(power(-1, 2e18L + 1), -1);  // odd, and exact only with 64 bits
  }
}

TEST(Power, Failures) {
  // The rounded third is no whole number, so this is refused although -8 has the real cube root
  // -2.
  EXPECT_EQ(failureOf([] { power(-8, 1.0L / 3); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { power(-2, 0.5L); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { power(0, -1); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { power(0, -0.5L); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { power(10, 5000); }), Overflow);
  // The exponent is whole, so the negative base is accepted and the failure is about magnitude
  // alone.
  EXPECT_EQ(failureOf([] { power(-10, 5001); }), Overflow);
  EXPECT_EQ(failureOf([] { power(std::numeric_limits<Extended>::quiet_NaN(), 2); }), Overflow);
  // Underflow is no failure.
  EXPECT_EQ(power(10, -5000), 0);
}

TEST(IntegerArithmetic, SixteenBitRange) {
  EXPECT_EQ(addInteger(32766, 1), 32767);
  EXPECT_EQ(subtractInteger(-32767, 1), -32768);
  EXPECT_EQ(multiplyInteger(-16384, 2), -32768);
  EXPECT_EQ(multiplyInteger(100, -327), -32700);
  EXPECT_EQ(failureOf([] { addInteger(32767, 1); }), Overflow);
  EXPECT_EQ(failureOf([] { addInteger(-32768, -1); }), Overflow);
  EXPECT_EQ(failureOf([] { subtractInteger(-32768, 1); }), Overflow);
  // Negating -32768 gives 32768, one past the top; the product with -1 below meets the same limit.
  EXPECT_EQ(failureOf([] { subtractInteger(0, -32768); }), Overflow);
  EXPECT_EQ(failureOf([] { multiplyInteger(200, 200); }), Overflow);
  EXPECT_EQ(failureOf([] { multiplyInteger(-32768, -1); }), Overflow);
  EXPECT_EQ(failureOf([] { multiplyInteger(16384, 2); }), Overflow);
}

}  // namespace
}  // namespace hiscat
