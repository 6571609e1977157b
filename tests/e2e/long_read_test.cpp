// The break key during a read that would take minutes: a terabyte of holes
// reads as NULs at the speed of the page cache, and the break key, typed or
// as SIGINT, ends the run at once as it does anywhere else.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

using namespace std::chrono_literals;

class BreakDuringRead : public ::testing::TestWithParam<bool> {};

TEST_P(BreakDuringRead, StopsTheReadAtOnce) {
  const bool typed = GetParam();
  TempDir dir;
  const fs::path huge = dir.path() / "huge.txt";
  std::ofstream(huge).close();
  fs::resize_file(huge, std::uintmax_t{1} << 40);
  PtySession session(hiscat(dir, {"huge.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  session.send("\r");
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(session.ended()) << "the read cannot be over yet";
  if (typed) {
    session.send("\x03");
  } else {
    session.signal(SIGINT);
  }
  ScreenPicture broken = plotMenu();
  broken.text(17, 1, "*Break*").text(18, 1, "Hit any key to return to system").anyCursor();
  // Well before the read could end, however fast the disk.
  ASSERT_TRUE(session.waitFor([&] { return broken.matches(session); }, 2000ms)) << "no break screen within 2 s:\n"
                                                                                << broken.differences(session);
  EXPECT_FALSE(session.ended()) << "it must wait for a key";
  session.send("q");
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(BreakKey, BreakDuringRead, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? std::string("CtrlC") : std::string("Sigint"); });

}  // namespace
}  // namespace hiscat::e2e
