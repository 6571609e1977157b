/*
 * Reduces number texts to one canonical form, so that two texts of equal value compare equal as
 * strings. Both see overloads compare later fields of an axis with its first one, but each keeps a
 * first of its own; they share only differ_, which is never reset once set.
 */
#include "data/exact_values.hpp"

#include <cstddef>
#include <utility>

namespace hiscat {

std::string exactNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return "0";
  std::string sign;
  if (text[at] == '-' || text[at] == '+') sign = text[at++] == '-' ? "-" : "";
  std::string digits;
  long exponent = 0;
  const auto digitAt = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  if (at + 1 < text.size() && text[at] == '&') {
    const int base = text[at + 1] == 'H' || text[at + 1] == 'h' ? 16 : 8;
    unsigned long long value = 0;
    for (at += 2; at < text.size(); ++at) {
      const char c = text[at];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : 99;
      if (digit >= base) break;
      value = value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
    }
    digits = std::to_string(value);
  } else {
    // The point is left out of digits and counted in exponent instead: "1.50" gives "150" and -2.
    for (bool point = false; at < text.size(); ++at) {
      if (text[at] == '.' && !point) {
        point = true;
      } else if (digitAt(at)) {
        digits += text[at];
        exponent -= point ? 1 : 0;
      } else {
        break;
      }
    }
    if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
      std::size_t k = at + 1;
      const bool negative = k < text.size() && text[k] == '-';
      if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
      long power = 0;
      // Stopping once power reaches 100000 keeps it at 999999 or less, so a long run of exponent
      // digits can't overflow it.
      for (; digitAt(k) && power < 100000; ++k) power = power * 10 + (text[k] - '0');
      exponent += negative ? -power : power;
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  // No digits, or only zeros, give "0" without a sign, so "-0.0" equals "0".
  if (first == std::string::npos) return "0";
  const std::size_t last = digits.find_last_not_of('0');
  // Trailing zeros move into the exponent: "150" with -2 becomes "15" with -1, and "1500" becomes
  // "15e2".
  exponent += static_cast<long>(digits.size() - 1 - last);
  return sign + digits.substr(first, last - first + 1) + 'e' + std::to_string(exponent);
}

void ExactValues::see(int k, std::string_view text) {
  const auto index = static_cast<std::size_t>(k);
  if (differ_[index]) return;
  std::string exact = exactNumber(text);
  if (!first_[index]) {
    first_[index] = std::move(exact);
  } else if (exact != *first_[index]) {
    differ_[index] = true;
  }
}

void ExactValues::see(int k, float value, std::string_view text) {
  const auto index = static_cast<std::size_t>(k);
  if (differ_[index]) return;
  if (!seen_[index]) {
    seen_[index] = true;
    firstValue_[index] = value;
    // The text is copied because the view may not outlive the call.
    firstText_[index].assign(text);
  } else if (value == firstValue_[index] && text != firstText_[index]) {
    // Different spellings alone don't count: "1.5" and "1.50" leave this false, and later fields
    // are still compared.
    differ_[index] = exactNumber(text) != exactNumber(firstText_[index]);
  }
}

}  // namespace hiscat
