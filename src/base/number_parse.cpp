#include "base/number_parse.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/failure.hpp"

namespace hiscat {

namespace {

constexpr int End = -1;
constexpr int Ignored = -2;

// What each byte is to a number being read: blanks, tabs, line feeds and
// carriage returns are not there, and letters count upper-cased.
constexpr std::array<std::int16_t, 256> NumberCharacters = [] {
  std::array<std::int16_t, 256> characters{};
  for (int c = 0; c < 256; ++c) characters[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) characters[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(c - 'a' + 'A');
  for (const char c : {' ', '\t', '\n', '\r'}) characters[static_cast<unsigned char>(c)] = Ignored;
  return characters;
}();

bool isDigit(int c) { return static_cast<unsigned>(c - '0') < 10; }

// Walks the characters of one number. Blanks inside a number are ignored, but
// a number never ends with blanks taken: the suffix must follow its last
// character directly, and what comes after is judged from there.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // The next character past any blanks, upper-cased, or End; not taken yet.
  int peek() {
    look_ = at_;
    if (look_ != end_) {
      const int c = NumberCharacters[static_cast<unsigned char>(*look_)];
      if (c != Ignored) return c;
    }
    return peekPastBlanks();
  }
  // Takes the character the last peek returned.
  void take() { at_ = look_ + 1; }

  // The character right after the last one taken, with no blank skipped.
  int following() const { return at_ != end_ ? static_cast<unsigned char>(*at_) : End; }
  void takeFollowing() { ++at_; }

  // The digit right after the last character taken, taken too; or -1.
  int takeFollowingDigit() {
    if (at_ != end_) {
      const unsigned digit = static_cast<unsigned char>(*at_) - unsigned{'0'};
      if (digit < 10) {
        ++at_;
        return static_cast<int>(digit);
      }
    }
    return -1;
  }

  // True if only blanks, tabs and line feeds remain.
  bool restIsEmpty() const {
    for (const char* at = at_; at != end_; ++at) {
      if (*at != ' ' && *at != '\t' && *at != '\n') return false;
    }
    return true;
  }

 private:
  int peekPastBlanks() {
    for (; look_ != end_; ++look_) {
      const int c = NumberCharacters[static_cast<unsigned char>(*look_)];
      if (c != Ignored) return c;
    }
    return End;
  }

  const char* at_;
  const char* end_;
  const char* look_ = nullptr;
};

constexpr std::uint64_t Max32Bits = 0xFFFFFFFFu;

// "&H1F", "&O17", "&17": an unsigned integer of at most 32 bits.
float readBasedInteger(NumberScanner& scanner, bool& anyDigit) {
  scanner.take();  // the '&'
  int base = 8;
  int marker = scanner.peek();
  if (marker == 'H') {
    base = 16;
    scanner.take();
  } else if (marker == 'O') {
    scanner.take();
  }
  std::uint64_t value = 0;
  for (;;) {
    int c = scanner.peek();
    int digit = isDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : base;
    if (digit >= base) break;
    scanner.take();
    anyDigit = true;
    // Saturate: anything past 32 bits is a failure whatever follows.
    if (value <= Max32Bits) value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }

  switch (scanner.following()) {
    case '%':
      scanner.takeFollowing();
      if (value > 32767) raiseFailure(FailureNumber::TypeMismatch);
      return static_cast<float>(value);
    case '&':
      scanner.takeFollowing();
      if (value > Max32Bits) raiseFailure(FailureNumber::TypeMismatch);
      // Thirty-two bits read as two's complement, as sixteen are without a suffix.
      return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    case '!':
    case '#':
      scanner.takeFollowing();
      if (value > Max32Bits) raiseFailure(FailureNumber::Overflow);
      return static_cast<float>(value);
    default:
      // Without a suffix the number is a 16-bit integer: wider values do not fit.
      if (value > 0xFFFF) raiseFailure(FailureNumber::Overflow);
      return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
  }
}

// At most 18 significant digits are kept: digits stays below 10^18.
constexpr std::uint64_t KeptDigitsLimit = 100'000'000'000'000'000;  // 10^17
// Exponents are summed in 64 bits; past this the value is 0 or Overflow anyway.
constexpr std::int64_t ExponentLimit = 1'000'000'000;

struct DecimalNumber {
  bool negative = false;
  std::uint64_t digits = 0;   // the significant digits kept, below 10^18
  std::int64_t exponent = 0;  // value = digits x 10^exponent
  bool pointOrExponent = false;
  bool anyDigit = false;  // in the digits before the exponent
};

// How many significant digits the kept digits hold.
int significantDigits(std::uint64_t digits) {
  int count = 0;
  for (std::uint64_t power = 1; power <= digits; power *= 10) ++count;
  return count;
}

// The first character, c, has been peeked. A digit is kept while fewer than
// 18 significant ones are (a leading zero leaves digits at 0); one dropped
// before the point still counts for the magnitude.
DecimalNumber scanDecimal(NumberScanner& scanner, int c) {
  DecimalNumber number;
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    scanner.take();
    c = scanner.peek();
  }
  // Kept in locals while the digits go by, so that they stay in registers.
  std::uint64_t digits = 0;
  std::int64_t exponent = 0;
  const auto beforePoint = [&](int digit) {
    if (digits < KeptDigitsLimit) {
      digits = digits * 10 + static_cast<std::uint64_t>(digit);
    } else {
      ++exponent;
    }
  };
  const auto afterPoint = [&](int digit) {
    if (digits < KeptDigitsLimit) {
      digits = digits * 10 + static_cast<std::uint64_t>(digit);
      --exponent;
    }
  };
  // Each run of digits: the first one peeked past blanks, the ones that
  // follow it directly in one go.
  number.anyDigit = isDigit(c);
  for (; isDigit(c); c = scanner.peek()) {
    scanner.take();
    beforePoint(c - '0');
    for (int digit = scanner.takeFollowingDigit(); digit >= 0; digit = scanner.takeFollowingDigit()) beforePoint(digit);
  }
  if (c == '.') {
    scanner.take();
    number.pointOrExponent = true;
    c = scanner.peek();
    number.anyDigit = number.anyDigit || isDigit(c);
    for (; isDigit(c); c = scanner.peek()) {
      scanner.take();
      afterPoint(c - '0');
      for (int digit = scanner.takeFollowingDigit(); digit >= 0; digit = scanner.takeFollowingDigit())
        afterPoint(digit);
    }
  }
  number.digits = digits;
  // Each digit moved the exponent by one at most, so it cannot have run far
  // and one clamp here suffices.
  number.exponent = std::clamp(exponent, -ExponentLimit, ExponentLimit);

  if (c == 'E' || c == 'D') {
    scanner.take();
    number.pointOrExponent = true;
    bool negativeExponent = false;
    c = scanner.peek();
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      scanner.take();
    }
    std::int64_t written = 0;  // no digits: exponent 0
    for (c = scanner.peek(); isDigit(c); c = scanner.peek()) {
      scanner.take();
      if (written < ExponentLimit) written = written * 10 + (c - '0');
    }
    number.exponent += negativeExponent ? -written : written;
  }
  return number;
}

// The integer a number without point or exponent holds, if it has at most
// ten digits (anything longer is outside 32 bits).
std::optional<std::int64_t> integerValue(const DecimalNumber& number) {
  if (significantDigits(number.digits) + number.exponent > 10) return std::nullopt;
  auto magnitude = static_cast<std::int64_t>(number.digits);
  for (std::int64_t i = 0; i < number.exponent; ++i) magnitude *= 10;
  return number.negative ? -magnitude : magnitude;
}

// "%" and "&" only for an integer that fits. The number comes in parts, so
// that the caller's stays in registers.
[[gnu::noinline]] void checkIntegerSuffix(int suffix, bool negative, std::uint64_t digits, std::int64_t exponent,
                                          bool pointOrExponent) {
  DecimalNumber number;
  number.negative = negative;
  number.digits = digits;
  number.exponent = exponent;
  number.pointOrExponent = pointOrExponent;
  std::int64_t low = suffix == '%' ? INT16_MIN : INT32_MIN;
  std::int64_t high = suffix == '%' ? INT16_MAX : INT32_MAX;
  std::optional<std::int64_t> value;
  if (!number.pointOrExponent) value = integerValue(number);
  if (!value || *value < low || *value > high) raiseFailure(FailureNumber::TypeMismatch);
}

void checkSuffix(NumberScanner& scanner, const DecimalNumber& number) {
  int suffix = scanner.following();
  if (suffix == '!' || suffix == '#') {
    scanner.takeFollowing();
  } else if (suffix == '%' || suffix == '&') {
    scanner.takeFollowing();
    checkIntegerSuffix(suffix, number.negative, number.digits, number.exponent, number.pointOrExponent);
  }
}

// Every power of ten up to 10^22 is exact in a double (5^22 < 2^53).
constexpr std::array<double, 23> ExactPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t ExactIntegerLimit = std::uint64_t{1} << 53;
// The shortcut below needs each double operation rounded once, straight to
// double; with wider intermediates it could round twice.
constexpr bool DoubleOperationsRoundOnce = FLT_EVAL_METHOD == 0;

// The double nearest to digits x 10^exponent for any exponent, or Overflow
// for a value of at least 1E+39; values far below the least single give 0.
[[gnu::noinline]] double nearestDoubleOfText(std::uint64_t digits, std::int64_t exponent) {
  // |value| lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = exponent + significantDigits(digits);
  if (magnitude >= 40) raiseFailure(FailureNumber::Overflow);
  if (magnitude < -50) return 0.0;

  // "ddd...e-nn": the kept digits and the exponent, converted exactly.
  constexpr std::size_t IntegerWidth = 20;  // any 64-bit integer, with its sign
  std::array<char, 2 * IntegerWidth + 1> normal{};
  char* out = std::to_chars(normal.data(), normal.data() + IntegerWidth, digits).ptr;
  *out++ = 'e';
  out = std::to_chars(out, normal.data() + normal.size(), exponent).ptr;
  // Correctly rounded, and in no locale's form.
  double nearest = 0;
  std::from_chars(normal.data(), out, nearest);
  return nearest;
}

float decimalValue(const DecimalNumber& number) {
  if (number.digits == 0) return 0.0f;
  const std::int64_t exponent = number.exponent;
  double nearest = 0;
  if (DoubleOperationsRoundOnce && number.digits < ExactIntegerLimit && exponent >= -22 && exponent <= 22) {
    // Both operands are exact, so the one correctly rounded operation gives
    // the nearest double (and the value lies well within the single range).
    const auto whole = static_cast<double>(number.digits);
    nearest = exponent < 0 ? whole / ExactPowersOfTen[static_cast<std::size_t>(-exponent)]
                           : whole * ExactPowersOfTen[static_cast<std::size_t>(exponent)];
  } else {
    nearest = nearestDoubleOfText(number.digits, number.exponent);
  }
  float single = static_cast<float>(nearest);
  if (std::isinf(single)) raiseFailure(FailureNumber::Overflow);
  if (single == 0) return 0.0f;
  return number.negative ? -single : single;
}

// What follows the number decides under the rules; with findings, also
// what the text held.
std::optional<float> finish(const NumberScanner& scanner, float value, bool digits, NumberRules rules,
                            NumberFindings* findings) {
  if (findings != nullptr) {
    findings->digits = digits;
    findings->textAfter = !scanner.restIsEmpty();
  }
  if (rules == NumberRules::Keyboard && !scanner.restIsEmpty()) return std::nullopt;
  return value;
}

// Apart, so that the scanner of the decimal numbers stays in registers.
[[gnu::noinline]] std::optional<float> parseBasedInteger(std::string_view text, NumberRules rules,
                                                         NumberFindings* findings) {
  NumberScanner scanner(text);
  scanner.peek();  // the '&'
  bool digits = false;
  const float value = readBasedInteger(scanner, digits);
  return finish(scanner, value, digits, rules, findings);
}

std::optional<float> parseScanned(std::string_view text, NumberRules rules, NumberFindings* findings);

// Every integer up to 2^24 and every power of ten up to 10^10 (5^10 < 2^24)
// is exact in a single.
constexpr std::uint64_t ExactSingleIntegerLimit = std::uint64_t{1} << 24;
constexpr std::array<float, 11> ExactSinglePowersOfTen{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

// Its value is the one the shortcut of decimalValue gives (the digits are
// below 2^53, the exponent within 10^15), computed without the scanner.
const char* readPlainNumber(const char* at, const char* end, float& value) {
  constexpr std::ptrdiff_t MostDigits = 15;
  constexpr std::ptrdiff_t Longest = MostDigits + 2;
  if (!DoubleOperationsRoundOnce) return nullptr;
  const char* const start = at;
  // Read no further than one byte past the longest: the digits cannot
  // overflow, and a longer run is no plain number.
  if (end - at > Longest) end = at + Longest + 1;
  const bool negative = at != end && *at == '-';
  if (at != end && (negative || *at == '+')) ++at;
  std::uint64_t digits = 0;
  const auto readDigits = [&] {
    const char* const first = at;
    for (; at != end; ++at) {
      const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
      if (digit >= 10) break;
      digits = digits * 10 + digit;
    }
    return at - first;
  };
  std::ptrdiff_t count = readDigits();
  std::ptrdiff_t afterPoint = 0;
  if (at != end && *at == '.') {
    ++at;
    afterPoint = readDigits();
    count += afterPoint;
  }
  if (at - start > Longest || count == 0 || count > MostDigits) return nullptr;
  if (digits == 0) {
    value = 0.0f;
    return at;
  }
  const auto power = static_cast<std::size_t>(afterPoint);
  float single = 0.0f;
  if (digits <= ExactSingleIntegerLimit && power < ExactSinglePowersOfTen.size()) {
    // Both operands are exact singles, and a quotient rounded to double and
    // then to single is the quotient rounded to single once (53 >= 2 x 24 + 2
    // bits), so the single division gives the same single, sooner.
    single = static_cast<float>(digits) / ExactSinglePowersOfTen[power];
  } else {
    single = static_cast<float>(static_cast<double>(digits) / ExactPowersOfTen[power]);
  }
  value = negative ? -single : single;
  return at;
}

namespace {

// A field that is one plain number and nothing else.
bool parsePlainNumber(std::string_view text, float& value) {
  const char* const end = text.data() + text.size();
  return readPlainNumber(text.data(), end, value) == end;
}

}  // namespace

std::optional<float> parseNumber(std::string_view text, NumberRules rules, NumberFindings* findings) {
  float plain = 0.0f;
  if (parsePlainNumber(text, plain)) {
    if (findings != nullptr) *findings = NumberFindings{true, false};
    return plain;
  }
  return parseScanned(text, rules, findings);
}

float parseFileNumber(std::string_view text, NumberFindings* findings) {
  float plain = 0.0f;
  if (parsePlainNumber(text, plain)) {
    if (findings != nullptr) *findings = NumberFindings{true, false};
    return plain;
  }
  const std::optional<float> value = parseScanned(text, NumberRules::File, findings);
  return value ? *value : 0.0f;  // the file rules never reject
}

namespace {

std::optional<float> parseScanned(std::string_view text, NumberRules rules, NumberFindings* findings) {
  NumberScanner scanner(text);
  const int first = scanner.peek();
  if (first == '&') return parseBasedInteger(text, rules, findings);
  const DecimalNumber number = scanDecimal(scanner, first);
  checkSuffix(scanner, number);
  return finish(scanner, decimalValue(number), number.anyDigit, rules, findings);
}

}  // namespace

std::optional<std::int64_t> parseCount(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  const std::size_t point = text.find('.');
  if (point != std::string_view::npos) {
    if (text.find_first_not_of('0', point + 1) != std::string_view::npos) return std::nullopt;
    text = text.substr(0, point);
  }
  if (text.empty() || text.size() > static_cast<std::size_t>(MaxCountDigits)) return std::nullopt;
  std::int64_t count = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    count = count * 10 + (digit - '0');
  }
  return count;
}

}  // namespace hiscat
