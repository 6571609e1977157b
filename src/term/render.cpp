#include "term/render.hpp"

#include <algorithm>
#include <string_view>

#include "term/cp437.hpp"

namespace hiscat {

namespace {

// The escape sequences a frame uses:
//   ESC [ ? 25 l / h   hide / show the cursor
//   ESC [ r ; c H      cursor to row r, column c (1-based)
//   ESC [ 0 m / 0;5 m  the terminal's default colours, still or blinking
//   ESC [ 3 q / 1 q    underline / block cursor
//   ESC ( 0 / ESC ( B  DEC special graphics / ASCII into G0
//   ESC [ n X          erase n cells from the cursor on, in the default
//                      background, the cursor staying put
//   ESC [ 0 m ESC [ 2 J  the whole window blanked in the default colours
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";
constexpr std::string_view UnderlineCursor = "\x1b[3 q";
constexpr std::string_view BlockCursor = "\x1b[1 q";
constexpr std::string_view GraphicsCharset = "\x1b(0";
constexpr std::string_view AsciiCharset = "\x1b(B";
constexpr std::string_view EraseWindow = "\x1b[0m\x1b[2J";
constexpr std::string_view DefaultPen = "\x1b[0m";
constexpr std::string_view BlinkingPen = "\x1b[0;5m";

bool blinks(const Cell& cell) { return cell.foreground >= 16; }

// DEC special graphics for codes 176..218, double lines drawn single:
//   a checkerboard, j ┘, k ┐, l ┌, m └, n ┼, q ─, t ├, u ┤, v ┴, w ┬, x │
constexpr std::string_view DecGraphics =
    "aaa"               // 176..178 ░▒▓
    "xuuukkuxkjjjk"     // 179..191 │┤╡╢╖╕╣║╗╝╜╛┐
    "mvwtqnttmlvwtqnv"  // 192..207 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "vwwmmllnnjl";      // 208..218 ╨╤╥╙╘╒╓╫╪┘┌
constexpr std::uint8_t FirstDecGraphic = 176;

std::size_t digitCount(int n) {
  std::size_t count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// ESC [ r ; c H, or ESC [ r H for column 1.
std::size_t absoluteMoveSize(int row, int column) {
  return column == 1 ? 3 + digitCount(row) : 4 + digitCount(row) + digitCount(column);
}

// ESC [ C, or ESC [ n C.
std::size_t rightMoveSize(int count) { return count == 1 ? 3 : 3 + digitCount(count); }

class FrameWriter {
 public:
  FrameWriter(GlyphMode mode, const Screen& wanted) : mode_(mode), wanted_(wanted) {}

  // Every change of row by its absolute position.
  void moveAbsolutely() { absolute_ = true; }

  // Carries on from what the last frame left on the terminal.
  void startFrom(const TerminalState& state) {
    row_ = state.row;
    column_ = state.column;
    pen_ = state.pen;
    graphics_ = state.graphics;
  }
  // What the terminal holds after the bytes so far.
  void saveTo(TerminalState& state) const {
    state.row = row_;
    state.column = column_;
    state.pen = pen_;
    state.graphics = graphics_;
  }
  // Whether the cursor was moved after a cell had changed: it then stood,
  // between two sequences, somewhere other than where the frame leaves it.
  bool strayed() const { return strayed_; }

  // The cells of one row that differ from `shown` (every known cell when
  // nothing is shown). A changed cell that begins a blank rest of the row
  // is erased with the rest instead of written: an erase clears what a
  // glyph next door may have left in the cell (xterm's shade bleeds into
  // its neighbour), and it is short. ECH stops at column 80 of its own, so
  // a wider terminal keeps what lies right of it.
  void sendRow(int row, const Screen* shown) {
    const int blankFrom = blankRestOf(row);
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell cell = shownCell(wanted_.cell(row, column));
      if (!cell.known || (shown != nullptr && shownCell(shown->cell(row, column)) == cell)) continue;
      if (column >= blankFrom) {
        erase(row, column);
        return;
      }
      put(row, column, cell);
    }
  }

  void finish(CellPosition at, CursorShape cursor) {
    charset(false);
    travel(at.row, at.column);
    if (cursor != CursorShape::Hidden) {
      out_ += cursor == CursorShape::Block ? BlockCursor : UnderlineCursor;
      out_ += ShowCursor;
    }
  }

  // To (row, column) from where the cursor is, the shortest way this writer knows.
  void travel(int row, int column) {
    if (row == row_ && column == column_) return;
    if (row_ != 0 && column_ != 0 && !(absolute_ && row != row_)) {
      // ESC [ n A / B up and down, ESC [ n C / D right and left; both when
      // together they are shorter than ESC [ r ; c H.
      const int down = row - row_;
      const int right = column - column_;
      const std::size_t vertical = down == 0 ? 0 : rightMoveSize(down > 0 ? down : -down);
      const std::size_t horizontal = right == 0 ? 0 : rightMoveSize(right > 0 ? right : -right);
      if (vertical + horizontal < absoluteMoveSize(row, column)) {
        if (down != 0) counted(down > 0 ? down : -down, down > 0 ? 'B' : 'A');
        if (right != 0) counted(right > 0 ? right : -right, right > 0 ? 'C' : 'D');
        row_ = row;
        column_ = column;
        return;
      }
    }
    moveTo(row, column);
  }

  std::string& bytes() { return out_; }

  void charset(bool graphics) {
    if (graphics == graphics_) return;
    graphics_ = graphics;
    out_ += graphics ? GraphicsCharset : AsciiCharset;
  }

 private:
  void step(int column) {
    // After column 80 terminals differ (pending wrap, or a wider screen), so
    // the next cell is always placed explicitly.
    column_ = column + 1;
    if (column == Screen::Columns) row_ = 0;
  }

  // The first column of the row's blank rest (81 when column 80 is not
  // blank): known blanks up to column 80. Blinking blanks are left to be
  // written, as an erase keeps only the colours.
  int blankRestOf(int row) const {
    const Cell last = shownCell(wanted_.cell(row, Screen::Columns));
    if (!last.known || last.code != ' ' || blinks(last)) return Screen::Columns + 1;
    int column = Screen::Columns;
    while (column > 1 && shownCell(wanted_.cell(row, column - 1)) == last) --column;
    return column;
  }

  void reach(int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column_ != 0 && column > column_) {
      if (!fillGap(row, column)) moveRight(column - column_);
    } else {
      travel(row, column);
    }
  }

  void put(int row, int column, const Cell& cell) {
    reach(row, column);
    pen(blinks(cell));
    glyph(cell.code);
    step(column);
    changed_ = true;
  }

  // Columns `column` to 80 of the row blanked in the cell's pen.
  void erase(int row, int column) {
    reach(row, column);
    pen(false);
    const int count = Screen::Columns + 1 - column;
    out_ += "\x1b[";
    if (count != 1) out_ += std::to_string(count);
    out_ += 'X';
    changed_ = true;
  }

  void moveTo(int row, int column) {
    out_ += "\x1b[";
    out_ += std::to_string(row);
    if (column != 1) {
      out_ += ';';
      out_ += std::to_string(column);
    }
    out_ += 'H';
    row_ = row;
    column_ = column;
    if (changed_) strayed_ = true;
  }

  void counted(int count, char final) {
    if (changed_) strayed_ = true;
    out_ += "\x1b[";
    if (count != 1) out_ += std::to_string(count);
    out_ += final;
  }

  void moveRight(int count) {
    const int column = column_ + count;
    if (rightMoveSize(count) < absoluteMoveSize(row_, column)) {
      counted(count, 'C');
      column_ = column;
    } else {
      moveTo(row_, column);
    }
  }

  // The unchanged cells between the cursor and the next changed cell sent
  // again, when that is shorter than a move over them. Only cells the
  // terminal shows already, in the pen and character set in force.
  bool fillGap(int row, int column) {
    std::size_t size = 0;
    const std::size_t limit = std::min(rightMoveSize(column - column_), absoluteMoveSize(row, column));
    for (int c = column_; c < column; ++c) {
      const Cell cell = shownCell(wanted_.cell(row, c));
      if (!cell.known || (blinks(cell) ? 1 : 0) != pen_) return false;
      if (mode_ == GlyphMode::Utf8) {
        size += cp437ToUtf8(cell.code).size();
      } else {
        if (decGraphicsChar(cell.code).has_value() != graphics_) return false;
        size += 1;
      }
      if (size > limit) return false;
    }
    for (int c = column_; c < column; ++c) glyph(wanted_.cell(row, c).code);
    column_ = column;
    return true;
  }

  // The terminal's default colours, blinking or not: no colour of the
  // program's own, so the screen takes the user's theme.
  void pen(bool blink) {
    const int wanted = blink ? 1 : 0;
    if (wanted == pen_) return;
    pen_ = wanted;
    out_ += blink ? BlinkingPen : DefaultPen;
  }

  void glyph(std::uint8_t code) {
    if (mode_ == GlyphMode::Utf8) {
      out_ += cp437ToUtf8(code);
      return;
    }
    if (auto graphic = decGraphicsChar(code)) {
      charset(true);
      out_ += *graphic;
      return;
    }
    charset(false);
    if (code == 0 || code == 255) {
      out_ += ' ';  // the blank glyphs
    } else if (code >= 32 && code < 127) {
      out_ += static_cast<char>(code);
    } else {
      out_ += '?';
    }
  }

  GlyphMode mode_;
  const Screen& wanted_;
  std::string out_;
  int row_ = 0;  // 0: where the terminal's cursor is, is not known
  int column_ = 0;
  int pen_ = -1;  // 1 blinking, 0 not; -1: the terminal's pen is not known
  bool graphics_ = false;
  bool changed_ = false;  // a cell written or erased in this frame
  bool strayed_ = false;
  bool absolute_ = false;
};

}  // namespace

Cell shownCell(const Cell& cell) {
  return Cell{cell.code, static_cast<std::uint8_t>(blinks(cell) ? 16 + 7 : 7), 0, cell.known};
}

int lastDrawnRow(const Screen& screen) {
  for (int row = Screen::Rows; row >= 1; --row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (cell.known && cell.code != ' ' && cell.code != 0 && cell.code != 255) return row;
    }
  }
  return 0;
}

CellPosition shownCursorOf(const Screen& screen) {
  const int row = screen.cursorRow();
  const int column = screen.cursorColumn();
  if (column <= Screen::Columns) return {row, column};
  if (row < Screen::Rows) return {row + 1, 1};
  return {row, Screen::Columns};
}

std::optional<char> decGraphicsChar(std::uint8_t code) {
  if (code < FirstDecGraphic || code >= FirstDecGraphic + DecGraphics.size()) return std::nullopt;
  return DecGraphics[code - FirstDecGraphic];
}

namespace {

void showCursorAs(std::string& out, TerminalState& state, CursorShape cursor) {
  if (cursor == CursorShape::Hidden) return;
  if (state.shape != cursor) out += cursor == CursorShape::Block ? BlockCursor : UnderlineCursor;
  if (!state.visible) out += ShowCursor;
  state.shape = cursor;
  state.visible = true;
}

}  // namespace

std::string Renderer::paintAll(const Screen& wanted, CursorShape cursor, Paint paint) {
  FrameWriter writer(mode_, wanted);
  writer.bytes() += HideCursor;
  // Another program may have left G0 switched when we lost the picture.
  if (mode_ == GlyphMode::DecGraphics) writer.bytes() += AsciiCharset;
  // Once: after it the program alone writes to the window, and never
  // outside its screen; a repaint clears again what the terminal may have
  // moved there.
  if (wanted.clearCount() != 0) {
    writer.bytes() += EraseWindow;
    windowErased_ = true;
    TerminalState erased;
    erased.pen = 0;
    writer.startFrom(erased);
  }
  if (paint == Paint::Repaint) writer.moveAbsolutely();
  for (int row = 1; row <= Screen::Rows; ++row) writer.sendRow(row, nullptr);
  writer.finish(shownCursorOf(wanted), cursor);
  state_ = TerminalState{};
  writer.saveTo(state_);
  state_.visible = cursor != CursorShape::Hidden;
  if (cursor != CursorShape::Hidden) state_.shape = cursor;
  if (!shown_ || &wanted != &*shown_) shown_ = wanted;  // a repaint passes shown_ itself
  shownCursor_ = cursor;
  return std::move(writer.bytes());
}

std::string Renderer::frame(const Screen& wanted, CursorShape cursor) {
  if (!shown_ || (!windowErased_ && wanted.clearCount() != 0)) return paintAll(wanted, cursor, Paint::Fresh);
  FrameWriter writer(mode_, wanted);
  writer.startFrom(state_);
  for (int row = 1; row <= Screen::Rows; ++row) writer.sendRow(row, &*shown_);
  // G0 goes back to ASCII at the end of every frame, as anything else that
  // writes to the terminal between frames expects; typed text needs no switch.
  writer.charset(false);
  const CellPosition at = shownCursorOf(wanted);
  writer.travel(at.row, at.column);

  // The cursor is hidden while the frame draws only when it is moved after
  // a cell has changed: it would stand, between two sequences, somewhere
  // other than where it ends. A frame written in place (characters from the
  // cursor on, ending where the cursor belongs), one that moves the cursor
  // and then changes cells from there, or one that only moves the cursor
  // goes out in one write, which terminals take in whole, and hiding it
  // would cost 12 bytes for nothing.
  std::string bytes;
  if (state_.visible && (cursor == CursorShape::Hidden || writer.strayed())) {
    bytes += HideCursor;
    state_.visible = false;
  }
  bytes += writer.bytes();
  writer.saveTo(state_);
  showCursorAs(bytes, state_, cursor);
  shown_ = wanted;
  shownCursor_ = cursor;
  return bytes;
}

std::string Renderer::stepBelow() {
  if (!shown_) return {};
  const int row = lastDrawnRow(*shown_);
  // Known no more: the next frame after it is a repaint.
  state_.row = 0;
  state_.column = 0;
  if (row == 0) return "\x1b[H";
  return "\x1b[" + std::to_string(row) + "H\n";
}

std::string Renderer::repaint() {
  if (!shown_) return {};
  return paintAll(*shown_, shownCursor_, Paint::Repaint);
}

}  // namespace hiscat
