#include "base/number_format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hiscat {

namespace {

// A nonzero magnitude as decimal digits: d.ddd... x 10^decade, `count`
// significant digits, at least one.
struct DecimalDigits {
  std::array<char, 17> digits{};
  int count = 0;
  int decade = 0;
};

// The first 17 significant digits of the exact decimal expansion of a
// finite, nonzero magnitude, the rest cut off. A single has at most 112
// significant decimal digits, so 120 after the first are exact; to_chars
// writes them as "d.ddd...de+XX", the exponent right after the last digit.
DecimalDigits exactDigits(float magnitude) {
  constexpr int Precision = 120;
  constexpr std::size_t ExponentMark = 2 + Precision;  // past "d." and the digits
  std::array<char, ExponentMark + 8> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(magnitude),
                                     std::chars_format::scientific, Precision);
  if (written.ec != std::errc{} || text[ExponentMark] != 'e') {
    throw std::logic_error("formatSingle: the exact digits are not where they belong");
  }
  DecimalDigits number;
  number.digits[0] = text[0];
  std::copy_n(text.data() + 2, number.digits.size() - 1, number.digits.data() + 1);
  number.count = static_cast<int>(number.digits.size());
  const char* exponent = text.data() + ExponentMark + 1;
  if (*exponent == '+') ++exponent;
  if (std::from_chars(exponent, written.ptr, number.decade).ec != std::errc{}) {
    throw std::logic_error("formatSingle: no exponent after the exact digits");
  }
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

}  // namespace hiscat
