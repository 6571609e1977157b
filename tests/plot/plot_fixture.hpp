#pragma once
// A run with its data already loaded, drawn on a scripted terminal.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "data/loader.hpp"
#include "data/run_state.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {

class PlotTest : public ::testing::Test {
 protected:
  // The values as the loader leaves them: columns, row count, raw ranges.
  void load(const std::vector<float>& xs, const std::vector<float>& ys = {}) {
    state.data.xColumn.grow(static_cast<int>(xs.size()));
    state.data.yColumn.grow(static_cast<int>(xs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) state.data.xColumn[static_cast<int>(i) + 1] = xs[i];
    for (std::size_t i = 0; i < ys.size(); ++i) state.data.yColumn[static_cast<int>(i) + 1] = ys[i];
    state.data.rowCount = static_cast<int>(xs.size());
    state.rawX = scanRange(state.data.xColumn, state.data.rowCount);
    state.rawY = scanRange(state.data.yColumn, state.data.rowCount);
  }

  void loadPairs(const std::vector<std::pair<float, float>>& points) {
    std::vector<float> xs;
    std::vector<float> ys;
    for (const auto& [x, y] : points) {
      xs.push_back(x);
      ys.push_back(y);
    }
    load(xs, ys);
  }

  std::string row(int number) const { return testing::screenRow(console.screen(), number); }
  unsigned char code(int r, int c) const { return console.screen().cell(r, c).code; }
  // Columns first..last of a row, as codes.
  std::string cells(int r, int first, int last) const {
    return console.screen().rowText(r).substr(static_cast<std::size_t>(first - 1),
                                              static_cast<std::size_t>(last - first + 1));
  }
  bool screenIsBlank() const {
    for (int r = 1; r <= Screen::Rows; ++r) {
      if (console.screen().rowText(r) != std::string(Screen::Columns, ' ')) return false;
    }
    return true;
  }

  testing::VirtualTerminal terminal;
  Console console{terminal};
  RunState state;
};

// A plot whose ranges are degenerate fails with Overflow before it draws:
// the screen stays as the first clear left it and the panel's key is not taken.
inline void expectOverflowBeforeDrawing(const char* name, RunState& run, void (*draw)(Console&, RunState&)) {
  testing::VirtualTerminal keys;
  Console plotConsole{keys};
  plotConsole.moveTo(10, 10);
  plotConsole.writeLine("menu");
  keys.enter();
  try {
    draw(plotConsole, run);
    ADD_FAILURE() << name << ": no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::Overflow) << name;
  }
  for (int r = 1; r <= Screen::Rows; ++r) {
    EXPECT_EQ(plotConsole.screen().rowText(r), std::string(Screen::Columns, ' ')) << name << " row " << r;
  }
  EXPECT_EQ(plotConsole.screen().cursorRow(), 1) << name;
  EXPECT_EQ(plotConsole.screen().cursorColumn(), 1) << name;
  EXPECT_EQ(keys.keysLeft(), 1u) << name;
}

}  // namespace hiscat
