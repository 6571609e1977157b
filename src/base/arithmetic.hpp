#pragma once
// Expressions are evaluated in Extended and rounded to a single only when
// stored. Failures are checked here explicitly, never through traps.

// Fast maths takes infinities and NaNs to be absent, which the failure
// checks below test for, and flushes the subnormals a single can hold.
#ifdef __FAST_MATH__
#error "the arithmetic needs IEEE infinities, NaNs and subnormals: build without -ffast-math"
#endif

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/failure.hpp"

namespace hiscat {

#if defined(__x86_64__) || defined(__i386__)
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "x87 double-extended expected");
#else
// Where long double is not the 64-bit-significand format, double is used.
using Extended = double;
#endif

// Defined here, so that a value stays in its x87 register from one operation
// to the next: a long double passed to a function goes through memory.
namespace detail {

// The result of an operation that has no finite value is an invalid
// operation or a result past the range: both are Overflow.
inline Extended checkedResult(Extended value) {
  if (!std::isfinite(value)) raiseFailure(FailureNumber::Overflow);
  return value;
}

}  // namespace detail

// Rounds to the nearest 16-bit integer, ties to even; Overflow outside 16 bits.
inline std::int16_t roundToInteger(Extended value) {
  if (std::isnan(value)) raiseFailure(FailureNumber::Overflow);
  // Reject far values before any integer conversion, which would be undefined.
  if (value < -40000 || value > 40000) raiseFailure(FailureNumber::Overflow);
  // Rounded in the mode in force, the default, to nearest with ties to even:
  // nothing in the program changes it.
  const long long integer = std::llrint(value);
  if (integer < INT16_MIN || integer > INT16_MAX) raiseFailure(FailureNumber::Overflow);
  return static_cast<std::int16_t>(integer);
}

// Rounds to single, ties to even; Overflow for a value past the single range
// or one that is not a number.
inline float storeSingle(Extended value) {
  if (std::isnan(value)) raiseFailure(FailureNumber::Overflow);
  // The conversion rounds to nearest, ties to even; a value that rounds to the
  // largest single is still in range, one that rounds past it becomes infinite.
  float single = static_cast<float>(value);
  if (std::isinf(single)) raiseFailure(FailureNumber::Overflow);
  return single;
}

// Overflow for 0/0, Division by zero for x/0.
inline Extended divide(Extended dividend, Extended divisor) {
  if (std::isnan(dividend) || std::isnan(divisor)) raiseFailure(FailureNumber::Overflow);
  if (divisor == 0) {
    raiseFailure(dividend == 0 ? FailureNumber::Overflow : FailureNumber::DivisionByZero);
  }
  return detail::checkedResult(dividend / divisor);
}

// Illegal function call for 0 or below.
inline Extended naturalLog(Extended value) {
  if (std::isnan(value)) raiseFailure(FailureNumber::Overflow);
  if (value <= 0) raiseFailure(FailureNumber::IllegalFunctionCall);
  return detail::checkedResult(std::log(value));
}

// Illegal function call for a negative base with a non-integer exponent or a
// zero base with a negative exponent; Overflow past the range.
Extended power(Extended base, Extended exponent);
// 16-bit integer arithmetic; Overflow outside -32768..32767.
std::int16_t addInteger(std::int16_t a, std::int16_t b);
std::int16_t subtractInteger(std::int16_t a, std::int16_t b);
std::int16_t multiplyInteger(std::int16_t a, std::int16_t b);

}  // namespace hiscat
