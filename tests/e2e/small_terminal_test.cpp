// A terminal smaller than 80 x 25 is refused before anything is drawn.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e_fixture.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

// Starts the program on terminals too small for it and checks that it ends with status 1, shows a
// message that gives the real size, and draws no file prompt. Two of the sizes fall short in one
// direction only, 79 columns or 23 rows, so each limit is tested by itself.
struct SmallTerminal {
  const char* name;
  int rows, columns;
};

void PrintTo(const SmallTerminal& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<SmallTerminal> {};

TEST_P(Refusal, TooSmallATerminalIsRefusedWithStatus1) {
  const SmallTerminal& size = GetParam();
  TempDir dir;
  SessionOptions options = hiscat(dir, {}, size.rows, size.columns);
  options.errorsToTerminal = true;
  PtySession session(options);
  expectCleanEnd(session, 1);
  std::string text;  // the screen as one stream, rows unwrapped
  // The message is 81 characters long with these sizes, so it wraps on each of these terminals;
  // joining the rows without a separator lets one find match it across the wrap.
  for (int r = 1; r <= session.rows(); ++r) {
    for (int c = 1; c <= session.columns(); ++c) text += toUtf8(session.cell(r, c));
  }
  std::string message = "hiscat: needs a terminal of at least 80 columns and 24 rows (this one is " +
                        std::to_string(size.columns) + " x " + std::to_string(size.rows) + ")";
  EXPECT_NE(text.find(message), std::string::npos) << "screen:\n" << text;
  EXPECT_EQ(text.find("file to plot"), std::string::npos) << "nothing else is drawn";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Refusal,
                         ::testing::Values(SmallTerminal{"Size70x20", 20, 70}, SmallTerminal{"Size79x25", 25, 79},
                                           SmallTerminal{"Size80x23", 23, 80}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
