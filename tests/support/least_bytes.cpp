#include "support/least_bytes.hpp"

#include <algorithm>

#include "term/cp437.hpp"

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

// Row 5, column 12 costs 4 + 1 + 2 = 7 bytes, ESC [ 5 ; 1 2 H. A coordinate of 1 is the default
// and can be left out.
std::size_t absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return 3;    // ESC [ H
  if (column == 1) return 3 + digits(row);  // ESC [ r H
  if (row == 1) return 4 + digits(column);  // ESC [ ; c H
  return 4 + digits(row) + digits(column);  // ESC [ r ; c H
}

// From row 3 to 5 two line feeds cost 2 bytes, against 4 for either sequence. Upwards there is no
// single-byte move, so row 5 to 4 costs 3.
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

// A carriage return, then a move right: 1 byte for column 1, and 1 + 3 + 1 = 5 for column 5.
std::size_t rightFromStart(int column) { return column == 1 ? 1 : 1 + counted(column - 1); }

std::size_t horizontalMove(int fromColumn, int column) {
  const std::size_t cha = column == 1 ? 1 : 3 + digits(column);
  // With the column unknown only moves that do not depend on it are left: an absolute one, or one
  // that starts with a carriage return.
  if (fromColumn == 0) return std::min(cha, rightFromStart(column));
  if (column == fromColumn) return 0;
  if (column > fromColumn) return std::min(cha, counted(column - fromColumn));
  const int left = fromColumn - column;
  // Going left, a backspace costs one byte a column, so 10 to 8 takes 2 bytes.
  return std::min<std::size_t>({cha, static_cast<std::size_t>(left), counted(left), rightFromStart(column)});
}

}  // namespace

std::size_t leastMoveBytes(int fromRow, int fromColumn, int row, int column) {
  const std::size_t absolute = absoluteMove(row, column);
  // An unknown row rules out relative moves. A known row with column 0 goes on: from (5, 0) to (6,
  // 1) a line feed and a carriage return make 2 bytes, against 4 for the absolute move.
  if (fromRow == 0) return absolute;
  if (fromRow == row && fromColumn == column) return 0;
  return std::min(absolute, verticalMove(fromRow, row) + horizontalMove(fromColumn, column));
}

namespace {

// A cell as the terminal shows it: colours are the terminal's own.
Cell at(const Screen& screen, int row, int column) { return shownCell(screen.cell(row, column)); }

}  // namespace

// Every cell is drawn in the terminal's default colours (see shownCell):
// the pen is only whether it blinks.
std::size_t LeastBytes::penBytes(const Cell& cell, const std::optional<Pen>& pen) const {
  const bool blink = cell.foreground >= 16;
  if (!pen) return blink ? 6 : 4;  // ESC [ 0 ; 5 m or ESC [ 0 m: a reset first
  if (blink == pen->blink) return 0;
  return blink ? 4 : 5;  // ESC [ 5 m, ESC [ 2 5 m
}

std::size_t LeastBytes::cellBytes(const Screen& wanted, int row, int from, int to, Wire& wire) const {
  std::size_t bytes = 0;
  for (int column = from; column <= to; ++column) {
    const Cell cell = at(wanted, row, column);
    if (!cell.known || (shown_ && at(*shown_, row, column) == cell)) continue;
    if (row != wire.row || column != wire.column) bytes += leastMoveBytes(wire.row, wire.column, row, column);
    bytes += penBytes(cell, wire.pen);
    wire.pen = Pen{cell.foreground >= 16};
    if (mode_ == GlyphMode::Utf8) {
      bytes += cp437ToUtf8(cell.code).size();
    } else {
      const bool graphic = decGraphicsChar(cell.code).has_value();
      if (wire.graphics != graphic) bytes += 3;  // ESC ( 0 or ESC ( B
      wire.graphics = graphic;
      bytes += 1;
    }
    wire.row = row;
    wire.column = column == Screen::Columns ? 0 : column + 1;
  }
  return bytes;
}

std::size_t LeastBytes::eraseBytes(const Screen& wanted, int row, int column, Wire& wire) const {
  std::size_t bytes = 0;
  if (row != wire.row || column != wire.column) bytes += leastMoveBytes(wire.row, wire.column, row, column);
  const Cell cell = at(wanted, row, column);
  bytes += penBytes(cell, wire.pen);
  wire.pen = Pen{cell.foreground >= 16};
  const int count = Screen::Columns + 1 - column;
  bytes += count == 1 ? 3 : 3 + digits(count);  // ESC [ n X
  wire.row = row;
  wire.column = column;
  return bytes;
}

// The first changed cell of the row's blank rest (known blanks in the pen of
// column 80, not blinking); past column 80 when there is none.
int LeastBytes::firstErasable(const Screen& wanted, int row) const {
  const Cell last = at(wanted, row, Screen::Columns);
  if (!last.known || last.code != ' ' || last.foreground >= 16) return Screen::Columns + 1;
  int column = Screen::Columns;
  while (column > 1 && at(wanted, row, column - 1) == last) --column;
  while (column <= Screen::Columns && shown_ && at(*shown_, row, column) == last) ++column;
  return column;
}

std::size_t LeastBytes::frame(const Screen& wanted, CursorShape cursor) {
  std::size_t bytes = 0;
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell cell = at(wanted, row, column);
      if (cell.known && !(shown_ && at(*shown_, row, column) == cell)) ++cells_;
    }
    Wire written = wire_;
    const std::size_t writing = cellBytes(wanted, row, 1, Screen::Columns, written);
    const int erasable = firstErasable(wanted, row);
    if (erasable <= Screen::Columns) {
      Wire erased = wire_;
      std::size_t erasing = cellBytes(wanted, row, 1, erasable - 1, erased);
      erasing += eraseBytes(wanted, row, erasable, erased);
      if (erasing < writing) {
        bytes += erasing;
        wire_ = erased;
        continue;
      }
    }
    bytes += writing;
    wire_ = written;
  }

  if (cursor != CursorShape::Hidden) {
    const auto [row, column] = shownCursorOf(wanted);
    if (row != wire_.row || column != wire_.column) bytes += leastMoveBytes(wire_.row, wire_.column, row, column);
    wire_.row = row;
    wire_.column = column;
    if (shape_ != cursor) bytes += 5;  // ESC [ n SP q
    if (visible_ != true) bytes += 6;  // ESC [ ? 2 5 h
    shape_ = cursor;
    visible_ = true;
  } else if (visible_ != false) {
    bytes += 6;  // ESC [ ? 2 5 l
    visible_ = false;
  }
  shown_ = wanted;
  total_ += bytes;
  return bytes;
}

}  // namespace hiscat
