#pragma once
// Expressions are evaluated in Extended and rounded to a single only when
// stored. Failures are checked here explicitly, never through traps.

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
  std::int64_t integer = 0;
#if defined(__x86_64__) || defined(__i386__)
  // The x87 store in that mode, as llrint does it; a cast would switch the
  // mode to truncation and back, which costs the x87 more than the store.
  asm("fistpll %0" : "=m"(integer) : "t"(value) : "st");
#else
  integer = std::llrint(value);
#endif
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
#if defined(__x86_64__) || defined(__i386__)
  // The x87's own logarithm, in the steps of the maths library's logl (so
  // bit for bit its result) without loading that library: ln 2 x log2 x,
  // and near 1 ln 2 x log2(1 + (x - 1)), which keeps the digits x - 1 has.
  Extended ln2 = 0;
  asm("fldln2" : "=t"(ln2));
  Extended logarithm = 0;
  const Extended offset = value - 1;
  if (std::fabs(offset) > 0.29) {
    asm("fyl2x" : "=t"(logarithm) : "0"(value), "u"(ln2) : "st(1)");
  } else {
    asm("fyl2xp1" : "=t"(logarithm) : "0"(offset), "u"(ln2) : "st(1)");
  }
  return detail::checkedResult(logarithm);
#else
  return detail::checkedResult(std::log(value));
#endif
}

// Illegal function call for a negative base with a non-integer exponent or a
// zero base with a negative exponent; Overflow past the range. The powers
// themselves are the maths library's (powl), taken through the function
// provided below.
Extended power(Extended base, Extended exponent);
// Only a power needs the maths library, so the program does not load it at
// every start: whoever runs the arithmetic provides the library's power
// function before the first power (the program from its back end, which
// loads the library then; the tests from their own link).
using PowerFunction = Extended (*)(Extended base, Extended exponent);
void providePowerFunction(PowerFunction function);
// 16-bit integer arithmetic; Overflow outside -32768..32767.
std::int16_t addInteger(std::int16_t a, std::int16_t b);
std::int16_t subtractInteger(std::int16_t a, std::int16_t b);
std::int16_t multiplyInteger(std::int16_t a, std::int16_t b);

}  // namespace hiscat
