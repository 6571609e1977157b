/*
 * Checks the panel beside a plot: where its text and border stand, which rows each plot kind
 * fills, and how its wait for a key ends. The panel draws first and then waits, so a test must
 * script a key before calling showResultPanel. Positions are screen rows and columns counted from
 * 1.
 */
#include <optional>
#include <stdexcept>

#include "base/failure.hpp"
#include "plot/plots.hpp"
#include "plot_fixture.hpp"
#include "term/key.hpp"

namespace hiscat {
namespace {

class ResultPanelTest : public PlotTest {
 protected:
  // Sets the ranges and the count directly and loads no columns, since the panel's text depends on
  // these alone. The y range is filled for histograms too, so that blank y rows prove it was left
  // out.
  void SetUp() override {
    state.rawX = {2.5f, 7.0f};
    state.rawY = {-2.5f, 1500.0f};
    state.data.rowCount = 25;
  }
};

TEST_F(ResultPanelTest, RowsAreLaidOutExactly) {
  terminal.enter();
  showResultPanel(console, state, PlotKind::Scatter);

  // Label in 60..66, sign position 67, digits, one trailing blank.
  EXPECT_EQ(cells(4, 60, 71), "x-min = 2.5 ");
  EXPECT_EQ(cells(6, 60, 69), "x-max = 7 ");
  // The minus takes the position that is blank for positive values, so the digits start in column
  // 68 either way.
  EXPECT_EQ(cells(9, 60, 71), "y-min =-2.5 ");
  EXPECT_EQ(cells(11, 60, 72), "y-max = 1500 ");
  EXPECT_EQ(cells(15, 60, 66), "n = 25 ");
  EXPECT_EQ(cells(20, 60, 73), "press ENTER to");
  EXPECT_EQ(cells(21, 60, 71), "continue ...");
  // Codes 201, 188 and 186 are the double-line top left corner, bottom right corner and upright of
  // the PC character set.
  EXPECT_EQ(code(2, 56), 201);
  EXPECT_EQ(code(23, 78), 188);
  for (int r = 3; r <= 22; ++r) {
    EXPECT_EQ(code(r, 56), 186) << r;
    EXPECT_EQ(code(r, 78), 186) << r;
    EXPECT_EQ(cells(r, 57, 59), "   ") << r;
  }
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ResultPanelTest, HistogramLeavesTheYRowsBlank) {
  terminal.enter();
  showResultPanel(console, state, PlotKind::Histogram);
  // Columns 57 to 77 are the whole inside of the panel, so even a stray label would be caught.
  EXPECT_EQ(cells(9, 57, 77), std::string(21, ' '));
  EXPECT_EQ(cells(11, 57, 77), std::string(21, ' '));
  EXPECT_EQ(cells(4, 60, 71), "x-min = 2.5 ");
}

// A set overLimit turns the equals sign into a greater-than sign; the count itself is shown
// unchanged.
TEST_F(ResultPanelTest, RowCountOrOverLimit) {
  struct Case {
    std::int16_t rowCount;
    std::int16_t overLimit;
    const char* text;
  };
  const Case cases[] = {
      {1500, 1, "n > 1500        "},
      {1500, 0, "n = 1500        "},
      {0, 0, "n = 0           "},
  };
  for (const Case& c : cases) {
    testing::VirtualTerminal keys;
    Console panelConsole{keys};
    RunState run;
    run.data.rowCount = c.rowCount;
    run.data.overLimit = c.overLimit;
    keys.enter();
    showResultPanel(panelConsole, run, PlotKind::Histogram);
    // substr counts from 0, so 59 is column 60.
    EXPECT_EQ(panelConsole.screen().rowText(15).substr(59, 16), c.text);
  }
}

TEST_F(ResultPanelTest, LongValueIsNotClipped) {
  state.rawX.min = -12345678.0f;  // "-1.234568E+07 ", 14 characters
  terminal.enter();
  showResultPanel(console, state, PlotKind::Histogram);
  // The label takes 7 columns and the value 14, which together fill columns 60 to 80. The border
  // at column 78 is overwritten in this row only.
  EXPECT_EQ(cells(4, 60, 80), "x-min =-1.234568E+07 ");
  EXPECT_EQ(code(4, 78), '0');  // over the right border
  EXPECT_EQ(code(5, 78), 186);  // no wrap into the next row
  EXPECT_EQ(cells(5, 1, 10), std::string(10, ' '));
  EXPECT_EQ(cells(6, 60, 69), "x-max = 7 ");
}

TEST_F(ResultPanelTest, ThePlotStaysBesideThePanel) {
  console.moveTo(3, 3);
  console.writeLine("O");
  terminal.enter();
  showResultPanel(console, state, PlotKind::Scatter);
  EXPECT_EQ(code(3, 3), 'O');
  // Column 55 is the gap between the plot's frame and the panel's border, and stays blank.
  EXPECT_EQ(code(3, 55), ' ');
}

TEST_F(ResultPanelTest, AnyKeyEndsTheWait) {
  struct Case {
    const char* name;
    Key key;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"letter", Key::Character, 'q'}, {"digit", Key::Character, '7'},   {"Enter", Key::Enter, 0},
      {"Escape", Key::Escape, 0},      {"F1", Key::Function, 1},         {"Up", Key::Up, 0},
      {"Page Down", Key::PageDown, 0}, {"Backspace", Key::Backspace, 0},
  };
  for (const Case& c : cases) {
    testing::VirtualTerminal keys;
    Console panelConsole{keys};
    RunState run;
    // The extra z shows how many keys were taken: two left would mean none, and none left would
    // mean the wait swallowed a second one.
    keys.press(c.key, c.code).type("z");
    showResultPanel(panelConsole, run, PlotKind::Histogram);
    // Exactly one key was taken.
    EXPECT_EQ(keys.keysLeft(), 1u) << c.name;
  }
}

// A terminal whose input has ended; a key wait that keeps asking is stopped
// with an error instead of hanging the test.
class EndedTerminal : public testing::VirtualTerminal {
 public:
  std::optional<KeyEvent> readKey(bool wait) override {
    // A runtime_error is not the ProgramExit the test expects, so a wait that never gives up shows
    // as a failed test.
    if (++reads_ > 100) throw std::runtime_error("the key wait keeps polling after the input ended");
    return VirtualTerminal::readKey(wait);
  }

 private:
  int reads_ = 0;
};

TEST_F(ResultPanelTest, EndOfInputEndsTheProgramInsteadOfWaiting) {
  EndedTerminal ended;
  Console panelConsole{ended};
  EXPECT_THROW(showResultPanel(panelConsole, state, PlotKind::Histogram), ProgramExit);
  // The prompt is on the screen although the call threw, so the panel was drawn before the first
  // key was read.
  EXPECT_EQ(panelConsole.screen().rowText(21).substr(59, 12), "continue ...");
}

}  // namespace
}  // namespace hiscat
