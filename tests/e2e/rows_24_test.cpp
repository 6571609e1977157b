// A terminal of 80 columns and 24 rows runs every screen: each shows there as
// rows 1 to 24 of the same run on 80 x 25 (no screen writes row 25). One row
// less, or one column less, is refused with a line that says what to do.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "places.hpp"

namespace hiscat::e2e {
namespace {

struct Step {
  std::string keys;
  std::string shows;  // a text on the screen the keys lead to
};

struct RunCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<Step> steps;  // the first one's keys are typed at the start
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

bool showsText(const PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Rows 1 to 24 and the cursor, as the session shows them.
struct Shown {
  std::vector<std::string> rows;
  bool cursorVisible = false;
  CursorPosition cursor;
  friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shown(const PtySession& session) {
  Shown picture;
  for (int row = 1; row <= 24; ++row) picture.rows.push_back(session.row(row));
  picture.cursorVisible = session.cursorVisible();
  if (picture.cursorVisible) picture.cursor = session.cursor();
  return picture;
}

std::string describe(const Shown& picture) {
  std::string text;
  for (std::size_t row = 0; row < picture.rows.size(); ++row) {
    text += std::to_string(row + 1) + "|" + picture.rows[row] + "\n";
  }
  if (picture.cursorVisible) {
    text += "cursor " + std::to_string(picture.cursor.row) + "," + std::to_string(picture.cursor.column) + "\n";
  }
  return text;
}

// A name long enough that "file NAME not found" wraps past row 24 and
// scrolls the text window.
const std::string LongName = "nowhere/" + std::string(1500, 'q');

class Rows24 : public ::testing::TestWithParam<RunCase> {};

TEST_P(Rows24, EveryScreenIsTheTopOfThe25RowScreen) {
  const RunCase& run = GetParam();
  TempDir dir;
  writePlacesData(dir);
  dir.write("pairs.txt", "1 2\n3 5\n4 9\n8 7\n");

  // The screens of the 80 x 25 run, each once it is there and has settled.
  std::vector<Shown> expected;
  {
    PtySession session(hiscat(dir, run.args, 25, 80));
    for (const Step& step : run.steps) {
      session.send(step.keys);
      ASSERT_TRUE(session.waitFor([&] { return showsText(session, step.shows); }))
          << "80 x 25: \"" << step.shows << "\" never shown:\n"
          << describe(shown(session));
      session.waitFor([] { return false; }, std::chrono::milliseconds(150));
      expected.push_back(shown(session));
    }
  }

  PtySession session(hiscat(dir, run.args, 24, 80));
  for (std::size_t k = 0; k < run.steps.size(); ++k) {
    session.send(run.steps[k].keys);
    EXPECT_TRUE(session.waitFor([&] { return shown(session) == expected[k]; }))
        << "80 x 24, step " << k << " (\"" << run.steps[k].shows << "\"):\n"
        << describe(shown(session)) << "expected:\n"
        << describe(expected[k]);
  }
  EXPECT_EQ(session.errorOutput().find("needs a terminal"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Rows24,
    ::testing::Values(
        RunCase{"FilePromptAndHelp", {}, {{"", "file to plot"}, {"ab", "? ab"}, {"\b\bh\r", "HISCAT 2.2"}}},
        RunCase{"HelpScreen", {"-h"}, {{"", "HISCAT 2.2"}}},
        RunCase{"MenusHistogramAndClosing",
                {"positive.txt"},
                {{"", "histogram [enter]"},
                 {"\r", "transform x"},
                 {"4\r", "a ?"},
                 {"2\r", "x-max = 10"},
                 {"\r", "HISCAT collapsed to DOS"}}},
        RunCase{"ScatterPlotAndBreak",
                {"pairs.txt"},
                {{"", "histogram [enter]"},
                 {"2\r", "transform x"},
                 {"\r", "transform y"},
                 {"\r", "y-max = 9"},
                 {CtrlC, "Hit any key to return to system"}}},
        RunCase{"FailureMessage", {"missing.txt"}, {{"", "histogram [enter]"}, {"\r", "not found"}}},
        RunCase{"FailureMessageThatScrolls", {LongName}, {{"", "histogram [enter]"}, {"\r", "not found"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Smaller than 80 x 24: refused before anything is drawn, with the way out.

struct SmallSize {
  const char* name;
  int rows, columns;
};

void PrintTo(const SmallSize& c, std::ostream* os) { *os << c.name; }

class TooSmall : public ::testing::TestWithParam<SmallSize> {};

TEST_P(TooSmall, IsRefusedWithWhatToDoInstead) {
  const SmallSize& size = GetParam();
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, {"data.txt"}, size.rows, size.columns));
  expectCleanEnd(session, 1);
  EXPECT_EQ(session.errorOutput(), "hiscat: needs a terminal of at least 80 columns and 24 rows (this one is " +
                                       std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                                       "); enlarge the window, or write the plot as text: hiscat -p h FILE > "
                                       "plot.txt\n");
  EXPECT_EQ(session.output(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmall,
                         ::testing::Values(SmallSize{"Size79x24", 24, 79}, SmallSize{"Size80x23", 23, 80}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
