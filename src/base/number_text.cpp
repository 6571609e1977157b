#include "base/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "base/failure.hpp"

namespace hiscat {

namespace {

// ---- Writing numbers --------------------------------------------------------

// A nonzero magnitude as decimal digits: d.ddd... x 10^decade, `count`
// significant digits, at least one.
struct DecimalDigits {
  std::array<char, 17> digits{};
  int count = 0;
  int decade = 0;
};

// A nonnegative integer of up to 416 bits, enough for any single's
// significand times 5^149, in 32-bit limbs, the lowest first.
class WideInteger {
 public:
  explicit WideInteger(std::uint32_t value) : limbs_{value}, used_(1) {}
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }
  bool isZero() const { return used_ == 1 && limbs_[0] == 0; }
  // Divides in place and gives the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (used_ > 1 && limbs_[used_ - 1] == 0) --used_;
    return static_cast<std::uint32_t>(remainder);
  }

 private:
  std::array<std::uint32_t, 13> limbs_;
  std::size_t used_;
};

// The first 17 significant digits of the exact decimal expansion of a
// finite, nonzero magnitude, the rest cut off. The magnitude is
// significand x 2^e: for e >= 0 an integer, for e < 0 the integer
// significand x 5^-e shifted by -e decades.
DecimalDigits exactDigits(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::uint32_t significand = biased == 0 ? fraction : fraction | 0x800000;
  int binaryExponent = (biased == 0 ? 1 : static_cast<int>(biased)) - 150;
  WideInteger whole(significand);
  int decimalShift = 0;
  if (binaryExponent >= 0) {
    for (; binaryExponent >= 31; binaryExponent -= 31) whole.multiply(std::uint32_t{1} << 31);
    whole.multiply(std::uint32_t{1} << binaryExponent);
  } else {
    constexpr std::uint32_t FiveToThe13 = 1220703125;
    decimalShift = binaryExponent;
    int fives = -binaryExponent;
    for (; fives >= 13; fives -= 13) whole.multiply(FiveToThe13);
    for (; fives > 0; --fives) whole.multiply(5);
  }
  // The digits, nine at a time from the lowest: at most 112 of them.
  constexpr std::uint32_t Billion = 1000000000;
  std::array<char, 117> text{};
  std::size_t first = text.size();
  while (!whole.isZero()) {
    std::uint32_t chunk = whole.divide(Billion);
    for (int k = 0; k < 9; ++k, chunk /= 10) text[--first] = static_cast<char>('0' + chunk % 10);
  }
  while (text[first] == '0') ++first;
  const auto length = static_cast<int>(text.size() - first);
  DecimalDigits number;
  number.digits.fill('0');
  std::copy_n(text.data() + first, std::min<std::size_t>(number.digits.size(), text.size() - first),
              number.digits.data());
  number.count = static_cast<int>(number.digits.size());
  number.decade = length - 1 + decimalShift;
  return number;
}

// Keeps at most `kept` significant digits, halves up as the first digit
// dropped alone decides, and drops trailing zeros. A carry out of the first
// digit leaves a single 1 one decade higher.
void roundTo(DecimalDigits& number, int kept) {
  char* digits = number.digits.data();
  if (number.count > kept) {
    const bool up = digits[kept] >= '5';
    number.count = kept;
    if (up) {
      int i = kept - 1;
      for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        number.count = 1;
        ++number.decade;
      }
    }
  }
  while (number.count > 1 && digits[number.count - 1] == '0') --number.count;
}

// The digits a single shows: 16 significant digits by the exact 17th, then
// 7 by the 8th of those 16 alone (two roundings, as the screen has them).
DecimalDigits shownDigits(float magnitude) {
  DecimalDigits number = exactDigits(magnitude);
  roundTo(number, 16);
  roundTo(number, 7);
  return number;
}

void appendDigits(std::string& text, const DecimalDigits& number, int from, int to) {
  text.append(number.digits.data() + from, static_cast<std::size_t>(to - from));
}

// "1500", "2.5", ".000125": the point where it falls, zeros up to it.
void appendFixed(std::string& text, const DecimalDigits& number) {
  const int beforePoint = number.decade + 1;
  if (beforePoint <= 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-beforePoint), '0');
    appendDigits(text, number, 0, number.count);
  } else if (beforePoint < number.count) {
    appendDigits(text, number, 0, beforePoint);
    text += '.';
    appendDigits(text, number, beforePoint, number.count);
  } else {
    appendDigits(text, number, 0, number.count);
    text.append(static_cast<std::size_t>(beforePoint - number.count), '0');
  }
}

// "1.234568E+07", "5E-08": one digit before the point, a two-digit decade.
void appendExponent(std::string& text, const DecimalDigits& number) {
  text += number.digits[0];
  if (number.count > 1) {
    text += '.';
    appendDigits(text, number, 1, number.count);
  }
  text += 'E';
  text += number.decade < 0 ? '-' : '+';
  const int shown = number.decade < 0 ? -number.decade : number.decade;
  text += static_cast<char>('0' + shown / 10);
  text += static_cast<char>('0' + shown % 10);
}

}  // namespace

std::string formatSingle(float value) {
  std::string text;
  text.reserve(14);
  text += std::signbit(value) && value != 0 ? '-' : ' ';
  if (value == 0) return text + "0 ";
  // Never produced by the program's arithmetic, which fails instead.
  if (std::isnan(value)) return " NAN ";
  if (std::isinf(value)) return text + "INF ";

  const DecimalDigits number = shownDigits(std::fabs(value));
  // Fixed form while every digit lies within 7 places of the point.
  const int lastPlace = number.decade - number.count + 1;
  if (lastPlace >= -7 && number.decade < 7) {
    appendFixed(text, number);
  } else {
    appendExponent(text, number);
  }
  text += ' ';
  return text;
}

std::string formatSingleBare(float value) {
  std::string text = formatSingle(value);
  text.pop_back();  // the trailing blank
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string formatInteger(std::int16_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  int magnitude = value < 0 ? -int{value} : int{value};
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

// ---- Reading numbers --------------------------------------------------------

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
  out = std::to_chars(out, normal.data() + normal.size() - 1, exponent).ptr;
  *out = '\0';
  // strtod, not from_chars: the C++ library's floating from_chars brings the
  // maths library in. Both round correctly; the program never sets
  // LC_NUMERIC, so the point is '.'.
  return std::strtod(normal.data(), nullptr);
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
