/*
 * Counts the bytes a frame takes when just the known, changed cells are sent, each after the
 * cheapest move and colour change weighed here. The sequences are only measured, not built.
 * LeastBytes carries the state it takes the terminal to be in (position, pen, character set,
 * cursor, cells shown) from one frame to the next, so frames must be passed in the order they are
 * drawn.
 */
#include "console/render_cost.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace hiscat {

namespace {

std::size_t digits(int n) {
  std::size_t count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// ESC [ n final, with n left out when it is 1.
std::size_t counted(int n) { return n == 1 ? 3 : 3 + digits(n); }

std::size_t absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return 3;              // ESC [ H
  if (column == 1) return 3 + digits(row);            // ESC [ r H
  if (row == 1) return 4 + digits(column);            // ESC [ ; c H
  return 4 + digits(row) + digits(column);            // ESC [ r ; c H
}

// Going down takes the cheapest of one line feed per row, a relative move and a move to the row by
// number: from row 1 to 3, min(2, 4, 4) = 2.
std::size_t verticalMove(int fromRow, int row) {
  if (row == fromRow) return 0;
  const std::size_t vpa = 3 + digits(row);
  if (row > fromRow) {
    const int down = row - fromRow;
    // Line feeds keep the column when the terminal does not add a CR.
    return std::min<std::size_t>({static_cast<std::size_t>(down), counted(down), vpa});
  }
  return std::min(counted(fromRow - row), vpa);
}

// A carriage return, then a relative move right: column 5 costs 1 + 4 = 5, whatever column the
// cursor was in.
std::size_t rightFromStart(int column) { return column == 1 ? 1 : 1 + counted(column - 1); }

std::size_t horizontalMove(int fromColumn, int column) {
  const std::size_t cha = column == 1 ? 1 : 3 + digits(column);
  // Column 0 means not known, which rules out relative moves and backspaces.
  if (fromColumn == 0) return std::min(cha, rightFromStart(column));
  if (column == fromColumn) return 0;
  if (column > fromColumn) return std::min(cha, counted(column - fromColumn));
  const int left = fromColumn - column;
  return std::min<std::size_t>({cha, static_cast<std::size_t>(left), counted(left), rightFromStart(column)});
}

}  // namespace

// A fromRow of 0 leaves only the absolute move. From 5,10 to 6,12 that takes 7 bytes, but a line
// feed and a relative move take 1 + 4 = 5.
std::size_t leastMoveBytes(int fromRow, int fromColumn, int row, int column) {
  const std::size_t absolute = absoluteMove(row, column);
  if (fromRow == 0) return absolute;
  if (fromRow == row && fromColumn == column) return 0;
  return std::min(absolute, verticalMove(fromRow, row) + horizontalMove(fromColumn, column));
}

std::size_t LeastBytes::penBytes(const Cell& cell) const {
  const bool blink = cell.foreground >= 16;
  if (!pen_) return blink ? 12 : 10;  // ESC [ 0 ; 5 ; f f ; b b m: a reset first
  const int fg = cell.foreground & 15;
  const int bg = cell.background & 7;
  const int shownFg = pen_->foreground & 15;
  const int shownBg = pen_->background & 7;
  const bool shownBlink = pen_->foreground >= 16;
  // Only what differs: two digits per colour, 5 or 25 for the blink.
  std::size_t parameters = 0;
  std::size_t digits = 0;
  if (fg != shownFg) {
    digits += 2;
    ++parameters;
  }
  if (bg != shownBg) {
    digits += 2;
    ++parameters;
  }
  if (blink != shownBlink) {
    digits += blink ? 1 : 2;
    ++parameters;
  }
  if (parameters == 0) return 0;
  // Blink turned on with a new foreground: 3 digits and one separator, so 3 + 3 + 1 = 7.
  return 3 + digits + (parameters - 1);  // ESC [ ... m with the separators
}

std::size_t LeastBytes::frame(const Screen& wanted, CursorShape cursor) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = wanted.cell(row, column);
      if (!cell.known) continue;
      if (shown_ && shown_->cell(row, column) == cell) continue;
      if (row != row_ || column != column_) bytes += leastMoveBytes(row_, column_, row, column);
      bytes += penBytes(cell);
      pen_ = Pen{cell.foreground, cell.background};
      if (mode_ == GlyphMode::Utf8) {
        bytes += cp437ToUtf8(cell.code).size();
      } else {
        const bool graphic = decGraphicsChar(cell.code).has_value();
        if (graphics_ != graphic) bytes += 3;  // ESC ( 0 or ESC ( B
        graphics_ = graphic;
        bytes += 1;
      }
      ++cells_;
      row_ = row;
      // After the last column the terminal may hold the wrap back, so the column counts as not
      // known; column 1 of the next row then costs a carriage return and a line feed.
      column_ = column == Screen::Columns ? 0 : column + 1;
    }
  }

  if (cursor != CursorShape::Hidden) {
    const auto [row, column] = shownCursorOf(wanted);
    if (row != row_ || column != column_) bytes += leastMoveBytes(row_, column_, row, column);
    row_ = row;
    column_ = column;
    if (shape_ != cursor) bytes += 5;  // ESC [ n SP q
    if (visible_ != true) bytes += 6;  // ESC [ ? 2 5 h
    shape_ = cursor;
    visible_ = true;
  } else if (visible_ != false) {
    bytes += 6;  // ESC [ ? 2 5 l
    visible_ = false;
  }
  // Only after the loop, which still compares with the previous screen.
  shown_ = wanted;
  total_ += bytes;
  return bytes;
}

}  // namespace hiscat
