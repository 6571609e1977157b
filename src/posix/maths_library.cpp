/*
 * Looks up the power function in the shared maths library at run time and keeps the pointer for
 * later calls.
 */
#include "posix/maths_library.hpp"

#include <dlfcn.h>
#include <gnu/lib-names.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace hiscat {

namespace {

PowerFunction loadPowerFunction() {
  void* library = dlopen(LIBM_SO, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(std::string("cannot load the maths library: ") + dlerror());
  // The symbol has to match the type behind Extended, since the cast below checks nothing.
  constexpr const char* Name = std::is_same_v<Extended, long double> ? "powl" : "pow";
  void* function = dlsym(library, Name);
  if (function == nullptr) throw std::runtime_error(std::string("the maths library has no ") + Name);
  return reinterpret_cast<PowerFunction>(function);
}

}  // namespace

Extended powerFromMathsLibrary(Extended base, Extended exponent) {
  // Initialised once; if loading throws, the next call tries again.
  static const PowerFunction libraryPower = loadPowerFunction();
  return libraryPower(base, exponent);
}

}  // namespace hiscat
