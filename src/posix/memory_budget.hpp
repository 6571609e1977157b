#pragma once
// The memory a run may give its rows, from the machine and the process's
// limits, so that a run that reads every row ends with a message of its own
// before the system ends it.

#include <cstddef>

namespace hiscat {

// The lower of half the physical memory and three quarters of the
// address-space and data limits (ulimit -v, -d): the last quarter stays
// for the program itself and its buffers. Unbounded when none is known.
std::size_t memoryBudget();

}  // namespace hiscat
