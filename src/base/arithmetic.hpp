#pragma once
// Expressions are evaluated in Extended and rounded to a single only when
// stored. Failures are checked here explicitly, never through traps.

#include <cstdint>
#include <limits>

namespace hiscat {

#if defined(__x86_64__) || defined(__i386__)
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "x87 double-extended expected");
#else
// Where long double is not the 64-bit-significand format, double is used.
using Extended = double;
#endif

// Rounds to the nearest 16-bit integer, ties to even; Overflow outside 16 bits.
std::int16_t roundToInteger(Extended value);
// Rounds to single, ties to even; Overflow for a value past the single range
// or one that is not a number.
float storeSingle(Extended value);
// Overflow for 0/0, Division by zero for x/0.
Extended divide(Extended dividend, Extended divisor);
// Illegal function call for 0 or below.
Extended naturalLog(Extended value);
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
