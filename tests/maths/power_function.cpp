// Every test and benchmark program takes its powers from the maths library it
// is linked with, as the program does from the one it loads.
#include <cmath>

#include "base/arithmetic.hpp"

namespace {

const bool provided = [] {
  hiscat::providePowerFunction(
      [](hiscat::Extended base, hiscat::Extended exponent) { return std::pow(base, exponent); });
  return true;
}();

}  // namespace
