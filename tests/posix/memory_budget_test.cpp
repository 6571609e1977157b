// The memory a run may give its rows: half the machine's, or less under a
// limit of the process (ulimit -v, -d), measured in a child that sets it.
#include "posix/memory_budget.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace hiscat {
namespace {

TEST(MemoryBudget, HalfThePhysicalMemoryAtMost) {
  const auto physical = static_cast<unsigned long long>(::sysconf(_SC_PHYS_PAGES)) *
                        static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
  EXPECT_LE(memoryBudget(), physical / 2);
  EXPECT_GT(memoryBudget(), std::size_t{0});
}

// 3/4 of each limit, the lower one winning; exit status 0 when it holds.
TEST(MemoryBudget, ThreeQuartersOfTheLowerLimit) {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      constexpr rlim_t Limit = rlim_t{64} << 20;
      rlimit limit{};
      if (::getrlimit(resource, &limit) != 0) ::_exit(3);
      limit.rlim_cur = Limit;
      if (::setrlimit(resource, &limit) != 0) ::_exit(3);
      ::_exit(memoryBudget() == Limit / 4 * 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << (resource == RLIMIT_AS ? "RLIMIT_AS" : "RLIMIT_DATA");
  }
}

}  // namespace
}  // namespace hiscat
