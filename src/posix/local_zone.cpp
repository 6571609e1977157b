/*
 * Converts the instant to local broken-down time and keeps only its tm_gmtoff, which already
 * includes daylight saving.
 */
#include "posix/local_zone.hpp"

#include <time.h>

namespace hiscat {

int localZoneOffset(std::int64_t utcSeconds) {
  const auto instant = static_cast<time_t>(utcSeconds);
  struct tm local {};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace hiscat
