#include "base/arithmetic.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "base/failure.hpp"

namespace hiscat {

namespace {

std::int16_t checkedInteger(std::int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) raiseFailure(FailureNumber::Overflow);
  return static_cast<std::int16_t>(value);
}

// The result of an operation that has no finite value is an invalid
// operation or a result past the range: both are Overflow.
Extended checkedResult(Extended value) {
  if (!std::isfinite(value)) raiseFailure(FailureNumber::Overflow);
  return value;
}

// 1.5 x 2^(digits - 1): a value of at most 2^(digits - 2) added to it lands
// where the unit in the last place is 1, so the sum is rounded to an integer.
constexpr Extended RoundingShift = [] {
  Extended shift = 1.5;
  for (int bit = 1; bit < std::numeric_limits<Extended>::digits; ++bit) shift *= 2;
  return shift;
}();

PowerFunction providedPower = nullptr;

}  // namespace

std::int16_t roundToInteger(Extended value) {
  if (std::isnan(value)) raiseFailure(FailureNumber::Overflow);
  // Reject far values before any integer conversion, which would be undefined.
  if (value < -40000 || value > 40000) raiseFailure(FailureNumber::Overflow);
  // The rounding mode in force is the default, to nearest with ties to even:
  // nothing in the program changes it. The shift rounds in that mode, as
  // llrint would, and the subtraction is exact.
  const Extended rounded = (value + RoundingShift) - RoundingShift;
  return checkedInteger(static_cast<std::int32_t>(rounded));
}

float storeSingle(Extended value) {
  if (std::isnan(value)) raiseFailure(FailureNumber::Overflow);
  // The conversion rounds to nearest, ties to even; a value that rounds to the
  // largest single is still in range, one that rounds past it becomes infinite.
  float single = static_cast<float>(value);
  if (std::isinf(single)) raiseFailure(FailureNumber::Overflow);
  return single;
}

Extended divide(Extended dividend, Extended divisor) {
  if (std::isnan(dividend) || std::isnan(divisor)) raiseFailure(FailureNumber::Overflow);
  if (divisor == 0) {
    raiseFailure(dividend == 0 ? FailureNumber::Overflow : FailureNumber::DivisionByZero);
  }
  return checkedResult(dividend / divisor);
}

Extended naturalLog(Extended value) {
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
  return checkedResult(logarithm);
#else
  return checkedResult(std::log(value));
#endif
}

Extended power(Extended base, Extended exponent) {
  if (std::isnan(base) || std::isnan(exponent)) raiseFailure(FailureNumber::Overflow);
  bool integerExponent = std::isfinite(exponent) && std::trunc(exponent) == exponent;
  if (base < 0 && !integerExponent) raiseFailure(FailureNumber::IllegalFunctionCall);
  if (base == 0 && exponent < 0) raiseFailure(FailureNumber::IllegalFunctionCall);
  if (providedPower == nullptr) throw std::logic_error("a power was taken before the power function was provided");
  if (base < 0) {
    // An integer below 2^64 in size converts exactly; every one past it is
    // even.
    const Extended size = std::fabs(exponent);
    const bool odd = size < 0x1p64L && (static_cast<std::uint64_t>(size) & 1) == 1;
    Extended magnitude = checkedResult(providedPower(-base, exponent));
    return odd ? -magnitude : magnitude;
  }
  return checkedResult(providedPower(base, exponent));
}

void providePowerFunction(PowerFunction function) { providedPower = function; }

std::int16_t addInteger(std::int16_t a, std::int16_t b) { return checkedInteger(std::int32_t{a} + std::int32_t{b}); }

std::int16_t subtractInteger(std::int16_t a, std::int16_t b) {
  return checkedInteger(std::int32_t{a} - std::int32_t{b});
}

std::int16_t multiplyInteger(std::int16_t a, std::int16_t b) {
  return checkedInteger(std::int32_t{a} * std::int32_t{b});
}

}  // namespace hiscat
