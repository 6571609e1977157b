/*
 * Computes powers and 16-bit integer results, raising a failure instead of returning a value that
 * is not finite or does not fit.
 */
#include "base/arithmetic.hpp"

#include <cmath>
#include <cstdint>

#include "base/failure.hpp"

namespace hiscat {

namespace {

std::int16_t checkedInteger(std::int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) raiseFailure(FailureNumber::Overflow);
  return static_cast<std::int16_t>(value);
}

}  // namespace

Extended power(Extended base, Extended exponent) {
  if (std::isnan(base) || std::isnan(exponent)) raiseFailure(FailureNumber::Overflow);
  // An infinite exponent counts as non-integer, so a negative base with one is an Illegal function
  // call.
  bool integerExponent = std::isfinite(exponent) && std::trunc(exponent) == exponent;
  if (base < 0 && !integerExponent) raiseFailure(FailureNumber::IllegalFunctionCall);
  if (base == 0 && exponent < 0) raiseFailure(FailureNumber::IllegalFunctionCall);
  if (base < 0) {
    // An integer below 2^64 in size converts exactly; every one past it is
    // even.
    const Extended size = std::fabs(exponent);
    // The size test must come first: converting 2^64 or more to uint64_t is undefined.
    const bool odd = size < 0x1p64L && (static_cast<std::uint64_t>(size) & 1) == 1;
    // The sign is put back afterwards: -2 to the 3 gives 8, then -8.
    Extended magnitude = detail::checkedResult(std::pow(-base, exponent));
    return odd ? -magnitude : magnitude;
  }
  return detail::checkedResult(std::pow(base, exponent));
}

std::int16_t addInteger(std::int16_t a, std::int16_t b) { return checkedInteger(std::int32_t{a} + std::int32_t{b}); }

std::int16_t subtractInteger(std::int16_t a, std::int16_t b) {
  return checkedInteger(std::int32_t{a} - std::int32_t{b});
}

std::int16_t multiplyInteger(std::int16_t a, std::int16_t b) {
  // Even -32768 * -32768, 2^30, fits the 32-bit product.
  return checkedInteger(std::int32_t{a} * std::int32_t{b});
}

}  // namespace hiscat
