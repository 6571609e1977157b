#pragma once
// The maths library, loaded only when a power is first taken: no other
// operation of the program needs it, and loading it at start costs every run.

#include "base/arithmetic.hpp"

namespace hiscat {

// The maths library's power function (powl), the library loaded at the first
// call. Throws std::runtime_error where the library cannot be loaded.
Extended powerFromMathsLibrary(Extended base, Extended exponent);

}  // namespace hiscat
