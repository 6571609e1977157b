// The failure trap's message for a file that cannot be read, below the
// plot menu, whatever the plot asked for.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"

namespace hiscat::e2e {
namespace {

struct NotFoundCase {
  const char* name;
  std::vector<std::string> args;
  std::string shown;  // the upper-cased name in the message
  std::string keys;   // the plot menu's answer
};

void PrintTo(const NotFoundCase& c, std::ostream* os) { *os << c.name; }

class NotFound : public ::testing::TestWithParam<NotFoundCase> {};

TEST_P(NotFound, WritesTheMessageBelowTheMenu) {
  const NotFoundCase& c = GetParam();
  TempDir dir;
  dir.makeDirectory("sub");
  dir.write("onecol.txt", lines({"1", "2", "3"}));
  PtySession session(hiscat(dir, c.args));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(c.keys + Enter);
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(c.keys), 18, c.shown), "after the answer"));
  expectCleanEnd(session, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotFound,
    ::testing::Values(NotFoundCase{"MissingFile", {"nope.txt"}, "NOPE.TXT", ""},
                      NotFoundCase{"MissingDirectory", {"nodir/x.txt"}, "NODIR/X.TXT", "1"},
                      NotFoundCase{"Directory", {"sub"}, "SUB", ""},
                      NotFoundCase{"MissingFileForScatter", {"nope.txt"}, "NOPE.TXT", "2"},
                      // Three rows of one number: the second pair runs out of data.
                      NotFoundCase{"ScatterOfOneColumnRunsOutOfData", {"onecol.txt"}, "ONECOL.TXT", "2"},
                      // Tails that look like help requests but are file names.
                      NotFoundCase{"LetterH", {"h"}, "H", ""}, NotFoundCase{"SlashH", {"/h"}, "/H", ""},
                      NotFoundCase{"SlashQuestionBlank", {"/?", ""}, "/? ", ""}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
