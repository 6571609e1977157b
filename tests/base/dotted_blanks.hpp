#pragma once
// Number texts in the tests' expectations show each blank as a middle dot,
// as they are usually written down: "·1500·" is " 1500 ".

#include <cstddef>
#include <string>
#include <string_view>

namespace hiscat {

inline std::string blanks(std::string_view shown) {
  static constexpr std::string_view Dot = "\xC2\xB7";
  std::string text;
  for (std::size_t i = 0; i < shown.size();) {
    if (shown.substr(i, Dot.size()) == Dot) {
      text += ' ';
      i += Dot.size();
    } else {
      text += shown[i++];
    }
  }
  return text;
}

}  // namespace hiscat
