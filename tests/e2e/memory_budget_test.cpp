// Every row from an endless producer, under a limit of the process's memory:
// the run ends with a line of its own that says how many rows it read, with
// status 2, before the system ends it, by columns and as a stream (whose
// pipe keeps its bytes for the second pass).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "detached_run.hpp"

namespace hiscat::e2e {
namespace {

TEST(MemoryBudget, EveryRowOfAnEndlessPipeEndsWithTheRowsRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limit of the address space";
#endif
  // 100000 KiB of address space: three quarters of it for the rows.
  const std::regex line(R"(hiscat: -: [0-9,]+ rows read fill the memory a run may use \(73 MB\); -n N reads fewer
)");
  for (const char* options : {"-p h", "-p h -c 1", "-p s"}) {
    SCOPED_TRACE(options);
    TempDir dir;
    const DetachedRun run =
        runDetached(dir, std::string("ulimit -v 100000; yes 1 | \"$HISCAT\" --rows=all ") + options + " -");
    ASSERT_TRUE(run.status.has_value()) << "the run ended";
    EXPECT_TRUE(run.status->exited) << describe(*run.status);
    EXPECT_EQ(run.status->code, 2);
    EXPECT_TRUE(std::regex_match(run.errors, line)) << run.errors;
  }
}

}  // namespace
}  // namespace hiscat::e2e
