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

// The result of an operation that has no finite value is an invalid
// operation or a result past the range: both are Overflow.
Extended checkedResult(Extended value) {
  if (!std::isfinite(value)) raiseFailure(FailureNumber::Overflow);
  return value;
}

}  // namespace

std::int16_t roundToInteger(Extended value) {
  if (std::isnan(value)) raiseFailure(FailureNumber::Overflow);
  // Reject far values before any integer conversion, which would be undefined.
  if (value < -40000 || value > 40000) raiseFailure(FailureNumber::Overflow);
  // The rounding mode in force is the default, to nearest with ties to even:
  // nothing in the program changes it.
  return checkedInteger(static_cast<std::int32_t>(std::llrint(value)));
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
  return checkedResult(std::log(value));
}

Extended power(Extended base, Extended exponent) {
  if (std::isnan(base) || std::isnan(exponent)) raiseFailure(FailureNumber::Overflow);
  bool integerExponent = std::isfinite(exponent) && std::trunc(exponent) == exponent;
  if (base < 0 && !integerExponent) raiseFailure(FailureNumber::IllegalFunctionCall);
  if (base == 0 && exponent < 0) raiseFailure(FailureNumber::IllegalFunctionCall);
  if (base < 0) {
    // Every integer past 2^64 is even, so fmod gives the parity exactly.
    bool odd = std::fabs(std::fmod(exponent, 2.0L)) == 1;
    Extended magnitude = checkedResult(std::pow(-base, exponent));
    return odd ? -magnitude : magnitude;
  }
  return checkedResult(std::pow(base, exponent));
}

std::int16_t addInteger(std::int16_t a, std::int16_t b) { return checkedInteger(std::int32_t{a} + std::int32_t{b}); }

std::int16_t subtractInteger(std::int16_t a, std::int16_t b) {
  return checkedInteger(std::int32_t{a} - std::int32_t{b});
}

std::int16_t multiplyInteger(std::int16_t a, std::int16_t b) {
  return checkedInteger(std::int32_t{a} * std::int32_t{b});
}

}  // namespace hiscat
