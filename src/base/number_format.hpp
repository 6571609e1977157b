#pragma once
// How numbers become text: the screen's singles and integers.

#include <cstdint>
#include <string>

namespace hiscat {

// Sign position, at most 7 significant digits in fixed or exponent form, and
// one trailing blank: " 1500 ", "-1.234568E+07 ".
std::string formatSingle(float value);
// The same without the sign position's blank and the trailing blank, for
// running text: "1500", "-1.234568E+07".
std::string formatSingleBare(float value);
// Sign position, digits, one trailing blank: "-32768 ".
std::string formatInteger(std::int16_t value);

}  // namespace hiscat
