/*
 * Wraps HISCAT_VERSION, which the build must define as a string.
 */
#include "flow/version.hpp"

namespace hiscat {

std::string_view programVersion() { return HISCAT_VERSION; }

std::string versionLine() { return "hiscat " + std::string(programVersion()); }

}  // namespace hiscat
