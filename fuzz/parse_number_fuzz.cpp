// Any text parses, by either rule set, to a single, a rejection, or Overflow
// or Type mismatch; both rule sets agree wherever the keyboard accepts; and a
// plain decimal number of at most 18 significant digits, blanks anywhere in
// it, gives the double nearest to it rounded to single, as the C library's
// own conversion does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "base/number_format.hpp"
#include "base/number_parse.hpp"
#include "fuzz_checks.hpp"

namespace {

using hiscat::FailureNumber;
using hiscat::NumberRules;
using hiscat::fuzz::require;

struct Parsed {
  std::optional<float> value;
  std::optional<FailureNumber> failure;
};

Parsed parse(std::string_view text, NumberRules rules) {
  Parsed parsed;
  try {
    parsed.value = hiscat::parseNumber(text, rules);
  } catch (const hiscat::Failure& failure) {
    parsed.failure = failure.number();
    require(hiscat::fuzz::oneOf(failure.number(), {FailureNumber::Overflow, FailureNumber::TypeMismatch}),
            "parseNumber raises only Overflow or Type mismatch");
  }
  return parsed;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]digits[.digits][E[+-]digits] with a digit in the mantissa, at most 18
// significant ones and an exponent of at most 6 digits: the C library reads
// exactly this text the same way.
bool isPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  int digits = 0, significant = 0;
  bool point = false, nonzero = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
      nonzero = nonzero || text[i] != '0';
      if (nonzero) ++significant;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || significant > 18) return false;
  if (i == text.size()) return true;
  if (text[i] != 'E' && text[i] != 'e') return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t exponentStart = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  const std::size_t exponentDigits = i - exponentStart;
  return i == text.size() && exponentDigits >= 1 && exponentDigits <= 6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Parsed file = parse(text, NumberRules::File);
  const Parsed typed = parse(text, NumberRules::Keyboard);

  // The rule sets differ only in what they allow after the number.
  require(file.failure == typed.failure, "both rule sets raise the same failure");
  require(file.failure.has_value() != file.value.has_value(), "the file rules never reject");
  if (typed.value) require(sameBits(*typed.value, *file.value), "both rule sets give the same single");

  if (file.value) {
    const float value = *file.value;
    require(std::isfinite(value), "a parsed single is finite");
    const std::string shown = hiscat::formatSingle(value);
    require(shown.size() <= 14, "formatSingle gives at most 14 characters");
    // What the program writes, the user can type back in.
    const Parsed again = parse(shown, NumberRules::Keyboard);
    require(again.value.has_value(), "a written single reads back with the keyboard rules");
  }

  // Blanks, tabs and line ends inside a number are not there for its value.
  std::string copy;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') copy += c;
  }
  if (isPlainDecimal(copy)) {
    const float expected = static_cast<float>(std::strtod(copy.c_str(), nullptr));
    if (std::isinf(expected)) {
      require(file.failure == FailureNumber::Overflow, "a number past the single range is Overflow");
    } else if (expected == 0) {
      // Zero has no sign here: -0 and a number too small for a single are 0.
      require(file.value && sameBits(*file.value, 0.0f), "a zero single is positive zero");
    } else {
      require(file.value && sameBits(*file.value, expected), "the nearest double, then the nearest single");
    }
  }
  return 0;
}
