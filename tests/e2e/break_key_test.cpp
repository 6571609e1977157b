// The break key (Ctrl+C or SIGINT) at the file prompt and at the panel:
// "*Break*", then a key ends the run.

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

struct BreakCase {
  const char* name;
  bool bySignal;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakKey : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKey, AtTheFilePromptShowsBreakAndEndsOnAKey) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send("ab");
  ASSERT_TRUE(showsScreen(session, filePrompt("ab"), "with ab typed"));
  if (GetParam().bySignal) {
    session.signal(SIGINT);
  } else {
    session.send(CtrlC);
  }
  ScreenPicture broken = filePrompt("ab");
  broken.text(16, 33, "*Break*");
  broken.text(17, 1, "Hit any key to return to system");
  broken.anyCursor();
  // The message follows the answer at the cursor; the cursor is hidden
  // while it waits, so its place is not compared yet.
  ASSERT_TRUE(showsScreen(session, broken, "after the break"));
  EXPECT_FALSE(session.ended()) << "it must wait for a key";
  session.send("q");
  expectCleanEnd(session, 0);
  EXPECT_TRUE(ScreenPicture(broken).cursorAt(18, 1).matches(session))
      << ScreenPicture(broken).cursorAt(18, 1).differences(session);
}

INSTANTIATE_TEST_SUITE_P(Ways, BreakKey, ::testing::Values(BreakCase{"CtrlC", false}, BreakCase{"Sigint", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BreakKeyAtPanel, EndsWithTheBreakMessage) {
  TempDir dir;
  dir.write("pairs.txt", lines({"0 0", "1 1", "2 2"}));
  PtySession session(hiscat(dir, {"pairs.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("2\r");
  ASSERT_TRUE(session.waitFor([&] { return session.row(21).find("continue ...") != std::string::npos; })) << "no panel";
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] { return session.row(23).rfind("Hit any key to return to system", 0) == 0; }))
      << "row 22: |" << session.row(22) << "|\nrow 23: |" << session.row(23) << "|";
  EXPECT_EQ(session.row(22).substr(0, 7), "*Break*") << "written at row 22, column 1, below the panel's last line";
  session.send(" ");
  expectCleanEnd(session, 0);
}

}  // namespace
}  // namespace hiscat::e2e
