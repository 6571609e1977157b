#pragma once
// A field written with a decimal comma (--decimal-comma), as European
// exports write numbers: the comma is the decimal point, and a point or a
// blank between digit groups is no part of the number ("1.234,50" is
// 1234.5, "1 234,5" too).

#include <string>
#include <string_view>

namespace hiscat {

// The field as the number rules read it: its comma made a point, and each
// point or blank that stands between two digits dropped. The view lies in
// the field or in scratch.
std::string_view withDecimalPoint(std::string_view field, std::string& scratch);

}  // namespace hiscat
