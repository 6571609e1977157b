// The bundled examples run from the plot menu to the closing screen.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"

namespace hiscat::e2e {
namespace {

namespace fs = std::filesystem;

// Columns count from 1. The loop stops at the last column, so a stretch that runs past the right
// edge comes back shorter instead of asking for a cell off the screen. The cells are joined as
// UTF-8, so the result compares directly with literals such as "╔".
std::string textAt(const PtySession& session, int row, int column, std::size_t length) {
  std::u32string cells;
  for (std::size_t i = 0; i < length && column + static_cast<int>(i) <= session.columns(); ++i) {
    cells.push_back(session.cell(row, column + static_cast<int>(i)));
  }
  return toUtf8(cells);
}

struct ExampleCase {
  const char* name;
  std::string file;
  std::string plotAnswer;  // at the plot menu
  int transformMenus;      // how many transform menus come (answered with Enter)
  std::string count;       // the panel's row 15
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class Examples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, RunFromThePlotMenuToTheClosingScreen) {
  const ExampleCase& c = GetParam();
  fs::path examples = HISCAT_EXAMPLES_DIR;
  // An example that is not there skips its case instead of failing it.
  if (!fs::exists(examples / c.file)) GTEST_SKIP() << "no " << c.file << " in " << examples;
  TempDir dir;
  fs::copy_file(examples / c.file, dir.path() / c.file);
  PtySession session(hiscat(dir, {c.file}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(c.plotAnswer + Enter);
  // The x menu comes first, then the y menu. Each is awaited before its Enter, so a missing or
  // different menu fails here, under its own number.
  for (int menu = 0; menu < c.transformMenus; ++menu) {
    ASSERT_TRUE(
        showsScreen(session, transformMenu(menu == 0 ? 'x' : 'y'), "of transform menu " + std::to_string(menu + 1)));
    session.send(Enter);
  }
  // Both marks have to be on the screen at once, the end of the panel's prompt and the frame's top
  // left corner, so a half-drawn plot is not taken for a finished one.
  ASSERT_TRUE(session.waitFor([&] {
    return textAt(session, 21, 60, 12) == "continue ..." && textAt(session, 2, 2, 1) == "╔";
  })) << "no plot with its panel; row 21: |"
      << session.row(21) << "|";
  // The blank that ends the expected count matters: "n = 200 " does not match a panel showing n =
  // 2000.
  EXPECT_EQ(textAt(session, 15, 60, c.count.size()), c.count);
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(Bundled, Examples,
                         ::testing::Values(ExampleCase{"Rainfall", "rainfall.txt", "", 0, "n = 200 "},
                                           ExampleCase{"Visitors", "visitors.txt", "1", 1, "n = 200 "},
                                           ExampleCase{"HeightWeight", "height-weight.txt", "2", 2, "n = 100 "},
                                           ExampleCase{"Big", "big.txt", "", 1, "n > 1500 "}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
