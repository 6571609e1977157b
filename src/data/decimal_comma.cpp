/*
 * Rewrites a field in one pass into scratch, or returns the field itself, scratch untouched, when
 * it holds no comma, point or blank.
 */
#include "data/decimal_comma.hpp"

#include <cstddef>

namespace hiscat {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view withDecimalPoint(std::string_view field, std::string& scratch) {
  if (field.find_first_of(",. ") == std::string_view::npos) return field;
  scratch.clear();
  for (std::size_t k = 0; k < field.size(); ++k) {
    const char c = field[k];
    // Neighbours are tested in the field, not in scratch: "1.5" becomes "15", while ".5" keeps its
    // point.
    const bool grouping =
        (c == '.' || c == ' ') && k > 0 && isDigit(field[k - 1]) && k + 1 < field.size() && isDigit(field[k + 1]);
    if (grouping) continue;
    scratch += c == ',' ? '.' : c;
  }
  return scratch;
}

}  // namespace hiscat
