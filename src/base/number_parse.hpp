#pragma once
// How text becomes numbers: typed answers and data file fields.

#include <optional>
#include <string_view>

namespace hiscat {

enum class NumberRules { Keyboard, File };

// What a text held besides its value, for notes about data file fields.
struct NumberFindings {
  bool digits = false;     // a digit was read; without one the value is 0
  bool textAfter = false;  // something other than blanks, tabs and line feeds follows the number
};

// The single that a typed answer or a data file field holds. With the
// keyboard rules an answer with anything after its number is rejected
// (nullopt); the file rules never reject. Raises Overflow or Type mismatch.
// With findings, also tells what else the text held.
std::optional<float> parseNumber(std::string_view text, NumberRules rules, NumberFindings* findings = nullptr);
// The same by the file rules, which never reject: the value a data file
// field holds, handed back without an optional for the loader's hot loop.
float parseFileNumber(std::string_view text, NumberFindings* findings = nullptr);
// The common field of a data file, read where it stands: digits with an
// optional sign and point, at most 15 digits, up to the first byte that no
// such number holds (or `end`). Where it stops, with its value, the one both
// rule sets give with digits found and nothing after; nullptr when the text
// there is no such number.
const char* readPlainNumber(const char* at, const char* end, float& value);

// The most digits of a count: a count is exact in any arithmetic the plots
// do with it; a sum of counts is checked where they are added.
constexpr int MaxCountDigits = 15;
// A count, as a field of weights holds it: a whole number from 0 in at most
// MaxCountDigits digits, with blanks and tabs around it, and a point with
// only zeros after it allowed ("12.0", as a database's sum may write it).
// nullopt for any other text: a sign, an exponent, a fraction, no digit.
std::optional<std::int64_t> parseCount(std::string_view text);

}  // namespace hiscat
