#pragma once
// The 80 x 25 screen model: cells, cursor, colours and the text window of
// rows 1 to 24. Rows and columns are 1-based at this interface; the cursor
// column may stand at 81, past the right edge of a full row, until the next
// character or line end. This model is the truth; the terminal only mirrors it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hiscat {

struct Cell {
  std::uint8_t code = ' ';  // code page 437
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  // False until the program writes or clears the cell: such a cell keeps
  // whatever the terminal showed and is never sent.
  bool known = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  static constexpr int WindowTop = 1;
  static constexpr int WindowBottom = 24;

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // How many times the window has scrolled; lets an editor follow its text.
  std::uint64_t scrollCount() const { return scrollCount_; }
  // How many times the screen has been cleared; tells the terminal to clear
  // its whole window.
  std::uint64_t clearCount() const { return clearCount_; }

  // Blanks rows 1 to 24 in the current colours; cursor to row 1, column 1.
  void clearScreen();
  // Failure 5 outside foreground 0..31, background 0..15.
  void setColors(int foreground, int background);
  // Failure 5 outside rows 1..25, columns 1..80.
  void moveTo(int row, int column);
  // One item: starts on the next row when it does not fit on this one.
  void writeText(std::string_view text);
  void writeLine(std::string_view text);
  // Characters one by one, without the item fit test.
  void writeChars(std::string_view text);
  void writeChar(std::uint8_t code);
  void lineEnd();

  // Puts the cursor anywhere the writing rules can leave it (column 81
  // included), without the range checks of moveTo. For the line editor.
  void placeCursor(int row, int column);

  // The codes of one row, 80 bytes.
  std::string rowText(int row) const;

 private:
  static int index(int row, int column) { return (row - 1) * Columns + (column - 1); }
  void scrollWindow();

  std::array<Cell, Rows * Columns> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::uint64_t scrollCount_ = 0;
  std::uint64_t clearCount_ = 0;
};

}  // namespace hiscat
