// The help screen through the real program: every way of asking for it, and
// its place on a terminal bigger than 80 x 25.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

struct HelpRoute {
  const char* name;
  std::vector<std::string> args;
  int rows = 25;
  int columns = 80;
};

void PrintTo(const HelpRoute& c, std::ostream* os) { *os << c.name; }

class HelpScreen : public ::testing::TestWithParam<HelpRoute> {};

TEST_P(HelpScreen, ShowsTheFramedTextAndEnds) {
  const HelpRoute& route = GetParam();
  TempDir dir;
  PtySession session(hiscat(dir, route.args, route.rows, route.columns));
  if (route.args.empty()) {
    ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
    session.send("h\r");
  }
  EXPECT_TRUE(showsScreen(session, helpScreen(route.rows, route.columns), "of help"));
  EXPECT_NE(session.cell(7, 25), U' ') << "the author notice starts in column 25";
  expectCleanEnd(session, 0);
  EXPECT_TRUE(helpScreen(route.rows, route.columns).matches(session))
      << helpScreen(route.rows, route.columns).differences(session);
}

INSTANTIATE_TEST_SUITE_P(Routes, HelpScreen,
                         ::testing::Values(HelpRoute{"DashLowerH", {"-h"}}, HelpRoute{"SlashQuestion", {"/?"}},
                                           HelpRoute{"BlanksAndCapitalH", {"   -H"}},
                                           HelpRoute{"AnswerHAtFilePrompt", {}},
                                           // A bigger terminal: rows 26 on and columns 81 on stay blank.
                                           HelpRoute{"OnA100x30Terminal", {"-h"}, 30, 100}),
                         [](const auto& p) { return std::string(p.param.name); });

// Only the top-left 25 x 80 cells are the program's; its clear blanks the
// whole window, so nothing the terminal showed before is left beside or
// below them (row 25 included, which the program never writes).
TEST(HelpScreenPlacement, ClearsTheWholeWindowAndDrawsOnlyItsOwnCells) {
  constexpr int Rows = 30;
  constexpr int Columns = 100;
  TempDir dir;
  SessionOptions options = hiscat(dir, {"-h"}, Rows, Columns);
  for (int row = 1; row <= Rows; ++row) {
    options.initialScreen += "\x1b[" + std::to_string(row) + ";1H" + std::string(Columns, '+');
  }
  options.initialScreen += "\x1b[1;1H";
  PtySession session(options);
  ScreenPicture help = helpScreen();
  ScreenPicture expected(Rows, Columns);
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      bool program = row <= 24 && column <= 80;
      expected.put(row, column, program ? help.at(row, column) : U' ');
    }
  }
  expected.ignore(7, 25, 49);
  expected.cursorAt(20, 1);
  EXPECT_TRUE(showsScreen(session, expected, "of help over an old picture"));
  expectCleanEnd(session, 0);
}

}  // namespace
}  // namespace hiscat::e2e
