#pragma once
// What --help prints: the synopsis and every option in a line.

#include <string>

namespace hiscat {

std::string usageText();

}  // namespace hiscat
