// Standard descriptors closed at the start (`<&-`, `>&-`, `2>&-` in the
// shell): each is opened on /dev/null before anything else, so nothing the
// program opens takes its number. A closed input is the end of the keyboard
// input at the first wait; a closed output or error loses what is written to
// it, and the run goes on as with any output.

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

// The program started through the shell with `redirections` applied first.
SessionOptions withRedirections(const TempDir& dir, const std::string& redirections, std::vector<std::string> args,
                                int rows = 25) {
  SessionOptions options = hiscat(dir, {}, rows);
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" \"$@\" " + redirections, HISCAT_BINARY};
  options.args.insert(options.args.end(), args.begin(), args.end());
  return options;
}

bool rawMode(const PtySession& session) { return (session.modesNow().c_lflag & (ECHO | ICANON)) == 0; }

ScreenPicture blankScreen() { return ScreenPicture().cursorAt(1, 1); }

struct ClosedInputCase {
  const char* name;
  const char* redirections;
  bool outputShown;
};

void PrintTo(const ClosedInputCase& c, std::ostream* os) { *os << c.name; }

class ClosedInput : public ::testing::TestWithParam<ClosedInputCase> {};

// The plot menu is drawn (where output goes to the terminal), then the
// first wait for a key finds the end of input: status 0 at once, the
// terminal's modes never touched.
TEST_P(ClosedInput, EndsAtTheFirstWaitWithStatus0) {
  const ClosedInputCase& c = GetParam();
  TempDir dir;
  writePlacesData(dir);
  PtySession session(withRedirections(dir, c.redirections, {"data.txt"}));
  expectCleanEnd(session, 0);
  const ScreenPicture expected = c.outputShown ? anyCursor(plotMenu()) : blankScreen();
  EXPECT_TRUE(expected.matches(session)) << expected.differences(session);
  EXPECT_EQ(session.modesNow().c_lflag, session.modesBefore().c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Redirections, ClosedInput,
                         ::testing::Values(ClosedInputCase{"Input", "<&-", true},
                                           ClosedInputCase{"InputAndOutput", "<&- >&-", false},
                                           ClosedInputCase{"InputAndError", "<&- 2>&-", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Output closed, input the terminal: the run takes raw mode and reads keys
// as ever; what it draws is lost. The answer h at the file prompt ends it
// through the help screen.
TEST(ClosedOutput, TheRunGoesOnUnseen) {
  TempDir dir;
  PtySession session(withRedirections(dir, ">&-", {}));
  ASSERT_TRUE(session.waitFor([&] { return rawMode(session); })) << "raw mode never taken";
  session.send("h\r");
  expectCleanEnd(session, 0);
  EXPECT_TRUE(blankScreen().matches(session)) << blankScreen().differences(session);
  EXPECT_EQ(session.output(), "");
}

// Error closed: a run draws as ever; the refusal of a small terminal, which
// goes to standard error only, is lost and still ends with status 1.
TEST(ClosedError, ARunDrawsAsEver) {
  TempDir dir;
  writePlacesData(dir);
  PtySession session(withRedirections(dir, "2>&-", {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  endWithBreak(session);
}

TEST(ClosedError, TheRefusalOfASmallTerminalIsLost) {
  TempDir dir;
  PtySession session(withRedirections(dir, "2>&-", {}, 23));
  expectCleanEnd(session, 1);
  EXPECT_EQ(session.output(), "");
}

}  // namespace
}  // namespace hiscat::e2e
