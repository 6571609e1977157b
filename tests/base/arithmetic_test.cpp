/*
 * Pins down the arithmetic the program does in extended precision: rounding to 16-bit integers and
 * to singles, division, logarithm, power and integer operations. Each operation either returns a
 * value or raises a numbered Failure, and the tests cover both outcomes, mostly right at the
 * border between them. failureOf turns a raised failure into a plain number, so success and
 * failure can be compared alike. Underflow counts as success throughout, while NaN operands count
 * as Overflow where they are tried.
 */
#include "base/arithmetic.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/failure.hpp"

namespace hiscat {
namespace {

// Runs f and gives the number of the failure it raised, or 0 if none.
template <typename F>
int failureOf(F f) {
  // Only Failure is caught; another exception type escapes and fails the test itself. The value f
  // computes is dropped, so a result of 0 says that nothing was raised, not that the value was
  // right.
  try {
    f();
  } catch (const Failure& failure) {
    return static_cast<int>(failure.number());
  }
  return 0;
}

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
    EXPECT_EQ(roundToInteger(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(RoundToInteger, OverflowOutsideSixteenBits) {
  // The limits are not symmetric. 32767.5 lies between 32767 and 32768, and the even neighbour is
  // out of range, whereas -32768.5 goes to -32768 and still fits; the negative side first fails
  // once rounding reaches -32769, as for -32768.6.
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
  // Singles just above 1 are 2^-23 apart. This value lies halfway between 1 + 2^-23 and 1 + 2^-22,
  // and the even one is the upper, so here the tie goes up.
  EXPECT_EQ(storeSingle(1.0L + 3 * std::ldexp(1.0L, -24)), 1.0f + std::ldexp(1.0f, -22));
  EXPECT_EQ(storeSingle(-2.5L), -2.5f);
  // Too small: rounded, to zero if need be, never a failure.
  EXPECT_EQ(storeSingle(1e-50L), 0.0f);
  EXPECT_EQ(storeSingle(std::ldexp(1.0L, -149)), std::numeric_limits<float>::denorm_min());
}

TEST(StoreSingle, LargestSingleBoundary) {
  // FLT_MAX is (2^24 - 1) * 2^104; halfway to 2^128 is 2^128 - 2^103.
  const Extended halfway = std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103);
  EXPECT_EQ(storeSingle(FLT_MAX), FLT_MAX);
  EXPECT_EQ(storeSingle(-static_cast<Extended>(FLT_MAX)), -FLT_MAX);
  // FLT_MAX has an odd significand, so a tie at halfway goes to 2^128, which no single holds. One
  // extended step below halfway still rounds down to FLT_MAX.
  EXPECT_EQ(storeSingle(std::nextafter(halfway, 0.0L)), FLT_MAX);
  EXPECT_EQ(failureOf([&] { storeSingle(halfway); }), Overflow);
  EXPECT_EQ(failureOf([&] { storeSingle(-halfway); }), Overflow);
  EXPECT_EQ(failureOf([] { storeSingle(1e39L); }), Overflow);
  EXPECT_EQ(failureOf([] { storeSingle(std::numeric_limits<Extended>::quiet_NaN()); }), Overflow);
  EXPECT_EQ(failureOf([] { storeSingle(-std::numeric_limits<Extended>::infinity()); }), Overflow);
}

TEST(Divide, QuotientsAndFailures) {
  EXPECT_EQ(divide(6, 3), 2);
  EXPECT_EQ(divide(1, 4), 0.25L);
  // Zero over zero has a failure number of its own, apart from a nonzero value over zero. The sign
  // of either zero makes no difference.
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
  // 1e-45 is close to the smallest single above zero. The expected logarithm is written to six
  // decimals, hence the wider tolerance.
  EXPECT_NEAR(static_cast<double>(naturalLog(1e-45L)), -103.616329, 1e-5);
  EXPECT_EQ(failureOf([] { naturalLog(0); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { naturalLog(-0.0L); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { naturalLog(-1); }), IllegalFunctionCall);
}

// The program's logarithm is the maths library's logl bit for bit, on each
// side of where it changes from log2 x to log2(1 + (x - 1)) and across the
// singles (every 4096th bit pattern), which are what the transforms take.
TEST(NaturalLog, SameBitsAsTheMathsLibrary) {
  const auto sameBits = [](Extended value) {
    const Extended ours = naturalLog(value);
    const Extended library = std::log(value);
    // An x87 extended value fills ten bytes; the rest of its storage is padding whose contents may
    // differ between equal values.
    return std::memcmp(&ours, &library, 10) == 0;
  };
  const Extended edges[] = {1, 0.71L, 1.29L, 10, FLT_MAX, std::numeric_limits<float>::denorm_min(), FLT_MIN};
  for (const Extended edge : edges) {
    Extended below = edge;
    Extended above = edge;
    // Walks 64 neighbouring extended values each way from the edge, the edge itself included.
    for (int step = 0; step < 64; ++step) {
      EXPECT_TRUE(sameBits(below)) << static_cast<double>(below);
      EXPECT_TRUE(sameBits(above)) << static_cast<double>(above);
      below = std::nextafter(below, 0.0L);
      above = std::nextafter(above, std::numeric_limits<Extended>::infinity());
    }
  }
  // 1 -+ 0.29 exactly as the double 0.29 the switch compares with.
  for (const Extended edge : {1 - static_cast<Extended>(0.29), 1 + static_cast<Extended>(0.29)}) {
    // The literals 0.71L and 1.29L differ slightly from these sums, since the double 0.29 is
    // itself rounded, and the walk above may stop short of them.
    EXPECT_TRUE(sameBits(edge)) << static_cast<double>(edge);
    EXPECT_TRUE(sameBits(std::nextafter(edge, 0.0L)));
    EXPECT_TRUE(sameBits(std::nextafter(edge, 2.0L)));
  }
  int differing = 0;
  // Starts at the smallest subnormal, because zero has no logarithm, and stops before the bit
  // pattern of infinity. That makes 522240 positive singles, so mismatches are counted and
  // reported once.
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 4096) {
    if (!sameBits(std::bit_cast<float>(bits))) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

TEST(Power, ValuesIncludingNegativeBases) {
  struct Case {
    Extended base, exponent, expected;
  };
  const Case cases[] = {
      {2, 10, 1024}, {-2, 3, -8}, {-2, 2, 4},   {-2, -1, -0.5L}, {-3, 0, 1},
      {0, 0, 1},     {0, 2, 0},   {4, 0.5L, 2}, {10, -2, 0.01L}, {-1, 1e30L, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<double>(power(c.base, c.exponent)), static_cast<double>(c.expected), 1e-15)
        << static_cast<double>(c.base) << " ^ " << static_cast<double>(c.exponent);
  }
  if constexpr (std::numeric_limits<Extended>::digits == 64) {
    // 2E18 + 1 needs 61 significant bits. A 53-bit double would round the 1 away, leaving an even
    // exponent and the result 1.
    EXPECT_EQ(power(-1, 2e18L + 1), -1);  // odd, and exact only with 64 bits
  }
}

TEST(Power, Failures) {
  // A negative base needs a whole exponent, and one third is not whole.
  EXPECT_EQ(failureOf([] { power(-8, 1.0L / 3); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { power(-2, 0.5L); }), IllegalFunctionCall);
  // Zero to a negative power is an illegal call, not a division by zero.
  EXPECT_EQ(failureOf([] { power(0, -1); }), IllegalFunctionCall);
  EXPECT_EQ(failureOf([] { power(0, -0.5L); }), IllegalFunctionCall);
  // The extended format ends near 1.2E+4932, so 10^5000 cannot be held even before it is stored as
  // a single.
  EXPECT_EQ(failureOf([] { power(10, 5000); }), Overflow);
  EXPECT_EQ(failureOf([] { power(-10, 5001); }), Overflow);
  EXPECT_EQ(failureOf([] { power(std::numeric_limits<Extended>::quiet_NaN(), 2); }), Overflow);
  // Underflow is no failure.
  EXPECT_EQ(power(10, -5000), 0);
}

TEST(IntegerArithmetic, SixteenBitRange) {
  EXPECT_EQ(addInteger(32766, 1), 32767);
  EXPECT_EQ(subtractInteger(-32767, 1), -32768);
  // -32768 is reachable but +32768 is not, so -16384 * 2 fits while 16384 * 2 below overflows.
  EXPECT_EQ(multiplyInteger(-16384, 2), -32768);
  EXPECT_EQ(multiplyInteger(100, -327), -32700);
  EXPECT_EQ(failureOf([] { addInteger(32767, 1); }), Overflow);
  EXPECT_EQ(failureOf([] { addInteger(-32768, -1); }), Overflow);
  EXPECT_EQ(failureOf([] { subtractInteger(-32768, 1); }), Overflow);
  // Both operands are in range, but negating -32768 gives 32768, one past the top; the product of
  // -32768 and -1 fails for the same reason.
  EXPECT_EQ(failureOf([] { subtractInteger(0, -32768); }), Overflow);
  EXPECT_EQ(failureOf([] { multiplyInteger(200, 200); }), Overflow);
  EXPECT_EQ(failureOf([] { multiplyInteger(-32768, -1); }), Overflow);
  EXPECT_EQ(failureOf([] { multiplyInteger(16384, 2); }), Overflow);
}

}  // namespace
}  // namespace hiscat
