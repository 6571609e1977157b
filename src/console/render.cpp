#include "console/render.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/cp437.hpp"

namespace hiscat {

namespace {

// The escape sequences a frame uses:
//   ESC [ ? 25 l / h   hide / show the cursor
//   ESC [ r ; c H      cursor to row r, column c (1-based)
//   ESC [ 0 ; ... m    colours, from the default pen
//   ESC [ 3 q / 1 q    underline / block cursor
//   ESC ( 0 / ESC ( B  DEC special graphics / ASCII into G0
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";
constexpr std::string_view UnderlineCursor = "\x1b[3 q";
constexpr std::string_view BlockCursor = "\x1b[1 q";
constexpr std::string_view GraphicsCharset = "\x1b(0";
constexpr std::string_view AsciiCharset = "\x1b(B";

// DOS colour 0..7 (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's colour order (black, red, green, yellow, blue, ...).
constexpr std::array<int, 8> TerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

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

struct CellPosition {
  int row;
  int column;
};

// Where the terminal shows the model's cursor. Past the right edge of a full
// row the next character goes to the start of the next row, so that is where
// it is shown.
CellPosition shownCursorOf(const Screen& screen) {
  const int row = screen.cursorRow();
  const int column = screen.cursorColumn();
  if (column <= Screen::Columns) return {row, column};
  if (row < Screen::Rows) return {row + 1, 1};
  return {row, Screen::Columns};
}

class FrameWriter {
 public:
  FrameWriter(GlyphMode mode, const Screen& wanted) : mode_(mode), wanted_(wanted) {}

  // The cursor stands where the last frame left it.
  void startAt(CellPosition at) {
    row_ = at.row;
    column_ = at.column;
  }

  void put(int row, int column, const Cell& cell) {
    if (row != row_ || column != column_) {
      if (row == row_ && column_ != 0 && column > column_) {
        if (!fillGap(row, column)) moveRight(column - column_);
      } else {
        moveTo(row, column);
      }
    }
    pen(cell.foreground, cell.background);
    glyph(cell.code);
    step(column);
  }

  void finish(CellPosition at, CursorShape cursor) {
    charset(false);
    travel(at.row, at.column);
    if (cursor != CursorShape::Hidden) {
      out_ += cursor == CursorShape::Block ? BlockCursor : UnderlineCursor;
      out_ += ShowCursor;
    }
  }

  // Only the cursor changes: its move, and its shape and visibility where
  // they differ, without hiding it on the way.
  void cursorOnly(CursorShape from, CellPosition at, CursorShape to) {
    if (from != CursorShape::Hidden && to == CursorShape::Hidden) out_ += HideCursor;
    travel(at.row, at.column);
    if (to != CursorShape::Hidden && to != from) {
      out_ += to == CursorShape::Block ? BlockCursor : UnderlineCursor;
      if (from == CursorShape::Hidden) out_ += ShowCursor;
    }
  }

  // To (row, column) from where the cursor is, the shortest way this writer knows.
  void travel(int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == row_ && column_ != 0) {
      const int distance = column > column_ ? column - column_ : column_ - column;
      // ESC [ n D to the left, like ESC [ n C to the right.
      if (rightMoveSize(distance) < absoluteMoveSize(row, column)) {
        counted(distance, column > column_ ? 'C' : 'D');
        column_ = column;
        return;
      }
    }
    moveTo(row, column);
  }

  std::string& bytes() { return out_; }

 private:
  void step(int column) {
    // After column 80 terminals differ (pending wrap, or a wider screen), so
    // the next cell is always placed explicitly.
    column_ = column + 1;
    if (column == Screen::Columns) row_ = 0;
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
  }

  void counted(int count, char final) {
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
      const Cell& cell = wanted_.cell(row, c);
      if (!cell.known || cell.foreground != foreground_ || cell.background != background_) return false;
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

  void pen(int foreground, int background) {
    if (foreground == foreground_ && background == background_) return;
    foreground_ = foreground;
    background_ = background;
    const int colour = foreground & 15;
    out_ += "\x1b[0;";
    if (foreground >= 16) out_ += "5;";
    out_ += std::to_string((colour >= 8 ? 90 : 30) + TerminalColour[colour & 7]);
    out_ += ';';
    out_ += std::to_string(40 + TerminalColour[background & 7]);
    out_ += 'm';
  }

  void charset(bool graphics) {
    if (graphics == graphics_) return;
    graphics_ = graphics;
    out_ += graphics ? GraphicsCharset : AsciiCharset;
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
  int foreground_ = -1;  // -1: the terminal's pen is not known
  int background_ = -1;
  bool graphics_ = false;
};

bool sameCells(const Screen& a, const Screen& b) {
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      if (!(a.cell(row, column) == b.cell(row, column))) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<char> decGraphicsChar(std::uint8_t code) {
  if (code < FirstDecGraphic || code >= FirstDecGraphic + DecGraphics.size()) return std::nullopt;
  return DecGraphics[code - FirstDecGraphic];
}

std::string renderDiff(const Screen* shown, const Screen& wanted, CursorShape cursor, GlyphMode mode) {
  FrameWriter writer(mode, wanted);
  writer.bytes() += HideCursor;
  // Another program may have left G0 switched when we lost the picture.
  if (shown == nullptr && mode == GlyphMode::DecGraphics) writer.bytes() += AsciiCharset;
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = wanted.cell(row, column);
      if (!cell.known) continue;
      if (shown != nullptr && shown->cell(row, column) == cell) continue;
      writer.put(row, column, cell);
    }
  }
  writer.finish(shownCursorOf(wanted), cursor);
  return std::move(writer.bytes());
}

std::string Renderer::frame(const Screen& wanted, CursorShape cursor) {
  if (!fresh_ && shown_ && sameCells(*shown_, wanted)) {
    const CellPosition from = shownCursorOf(*shown_);
    const CellPosition to = shownCursorOf(wanted);
    if (shownCursor_ == cursor && from.row == to.row && from.column == to.column) return {};
    // The last frame left the cursor where it shows the model's.
    FrameWriter writer(mode_, wanted);
    writer.startAt(from);
    writer.cursorOnly(shownCursor_, to, cursor);
    shown_ = wanted;
    shownCursor_ = cursor;
    return std::move(writer.bytes());
  }
  std::string bytes = renderDiff(fresh_ || !shown_ ? nullptr : &*shown_, wanted, cursor, mode_);
  shown_ = wanted;
  shownCursor_ = cursor;
  fresh_ = false;
  return bytes;
}

std::string Renderer::repaint() {
  if (!shown_) return {};
  fresh_ = false;
  return renderDiff(nullptr, *shown_, shownCursor_, mode_);
}

}  // namespace hiscat
