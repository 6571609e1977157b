/*
 * Starts from no bound, then lets half the physical memory and each finite soft limit only lower
 * it.
 */
#include "posix/memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace hiscat {

std::size_t memoryBudget() {
  std::size_t budget = std::numeric_limits<std::size_t>::max();
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before multiplying, since the byte count can exceed a 32-bit long.
    const auto physical = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    budget = static_cast<std::size_t>(std::min<unsigned long long>(physical / 2, budget));
  }
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    // Dividing first keeps a huge limit from overflowing, rounding down slightly: 1003 gives 250 *
    // 3 = 750.
    const auto usable = static_cast<unsigned long long>(limit.rlim_cur) / 4 * 3;
    budget = static_cast<std::size_t>(std::min<unsigned long long>(usable, budget));
  }
  return budget;
}

}  // namespace hiscat
