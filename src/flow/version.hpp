#pragma once
// The program's version, written in one place: the build's.

#include <string>
#include <string_view>

namespace hiscat {

// "2.2".
std::string_view programVersion();
// The line --version prints: "hiscat 2.2".
std::string versionLine();

}  // namespace hiscat
