/*
 * Keeps a grid of coloured cells and a cursor that text is written through. Text goes down to
 * writeChar, which wraps through lineEnd only when the next character arrives; lineEnd scrolls
 * once the cursor is at the window's bottom. Clearing and scrolling fill with the current colours,
 * so setColors must come before them to affect the blanks.
 */
#include "term/screen.hpp"

#include <algorithm>

#include "base/failure.hpp"

namespace hiscat {

namespace {
Cell blankCell(int foreground, int background) {
  return Cell{' ', static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background), true};
}
}  // namespace

void Screen::clearScreen() {
  // Row 25 keeps its cells. The + 1 makes the end exclusive: index(24, 80) is 1919, so cells 0 to
  // 1919 are filled.
  std::fill(cells_.begin() + index(WindowTop, 1), cells_.begin() + index(WindowBottom, Columns) + 1,
            blankCell(foreground_, background_));
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++clearCount_;
}

void Screen::setColors(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raiseFailure(FailureNumber::IllegalFunctionCall);
  }
  foreground_ = foreground;
  background_ = background;
}

void Screen::moveTo(int row, int column) {
  if (row < 1 || row > Rows || column < 1 || column > Columns) {
    raiseFailure(FailureNumber::IllegalFunctionCall);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Screen::placeCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, Rows);
  cursorColumn_ = std::clamp(column, 1, Columns + 1);
}

void Screen::scrollWindow() {
  // The ranges overlap; copying forwards is sound because the destination starts before the
  // source.
  std::copy(cells_.begin() + index(WindowTop + 1, 1), cells_.begin() + index(WindowBottom, Columns) + 1,
            cells_.begin() + index(WindowTop, 1));
  std::fill(cells_.begin() + index(WindowBottom, 1), cells_.begin() + index(WindowBottom, Columns) + 1,
            blankCell(foreground_, background_));
  ++scrollCount_;
}

void Screen::lineEnd() {
  cursorColumn_ = 1;
  // From row 25 the cursor goes back to row 24 and the window scrolls; row 25 itself never moves.
  if (cursorRow_ > WindowBottom) cursorRow_ = WindowBottom;
  if (cursorRow_ == WindowBottom) {
    scrollWindow();
  } else {
    ++cursorRow_;
  }
}

void Screen::writeChar(std::uint8_t code) {
  if (cursorColumn_ > Columns) lineEnd();
  cells_[index(cursorRow_, cursorColumn_)] =
      Cell{code, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_), true};
  ++cursorColumn_;
}

void Screen::writeChars(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Screen::writeText(std::string_view text) {
  const auto length = text.size();
  const int columnsLeft = Columns - cursorColumn_ + 1;
  // At column 71 ten columns are left: 10 characters stay and leave the cursor at 81, 11 start on
  // the next row. Text longer than a row wraps in writeChar.
  if ((length > static_cast<std::size_t>(columnsLeft) || length >= 256) && cursorColumn_ != 1) lineEnd();
  writeChars(text);
}

void Screen::writeLine(std::string_view text) {
  writeText(text);
  // After exactly 80 characters from column 1 the wrap is still pending, so this ends that row
  // without adding an empty one.
  lineEnd();
}

std::string Screen::rowText(int row) const {
  std::string text(Columns, ' ');
  for (int column = 1; column <= Columns; ++column) {
    // A cell not yet known gives its default code, a space.
    text[column - 1] = static_cast<char>(cell(row, column).code);
  }
  return text;
}

}  // namespace hiscat
