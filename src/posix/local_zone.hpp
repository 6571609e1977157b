#pragma once
// The local zone of the system (TZ, else /etc/localtime), for times read
// without a zone of their own.

#include <cstdint>

namespace hiscat {

// The local zone's offset from UTC, in seconds east, at a UTC instant; 0
// where the system cannot tell.
int localZoneOffset(std::int64_t utcSeconds);

}  // namespace hiscat
