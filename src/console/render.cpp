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

class FrameWriter {
 public:
  FrameWriter(GlyphMode mode, const Screen& wanted) : mode_(mode), wanted_(wanted) {}

  // Carries on from what the last frame left on the terminal.
  void startFrom(const TerminalState& state) {
    row_ = state.row;
    column_ = state.column;
    foreground_ = state.foreground;
    background_ = state.background;
    graphics_ = state.graphics;
    relativeRows_ = true;
  }
  // What the terminal holds after the bytes so far.
  void saveTo(TerminalState& state) const {
    state.row = row_;
    state.column = column_;
    state.foreground = foreground_;
    state.background = background_;
    state.graphics = graphics_;
  }
  // Whether a cursor move has been sent (not counting characters written).
  bool moved() const { return moved_; }
  bool wroteCells() const { return wroteCells_; }

  void put(int row, int column, const Cell& cell) {
    if (row != row_ || column != column_) {
      if (row == row_ && column_ != 0 && column > column_) {
        if (!fillGap(row, column)) moveRight(column - column_);
      } else if (relativeRows_) {
        travel(row, column);
      } else {
        moveTo(row, column);
      }
    }
    pen(cell.foreground, cell.background);
    glyph(cell.code);
    step(column);
    wroteCells_ = true;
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
    if (row_ != 0 && column_ != 0) {
      // ESC [ n A / B up and down, ESC [ n C / D right and left; both when
      // together they are shorter than ESC [ r ; c H.
      const int down = row - row_;
      const int right = column - column_;
      const std::size_t vertical = down == 0 ? 0 : rightMoveSize(down > 0 ? down : -down);
      const std::size_t horizontal = right == 0 ? 0 : rightMoveSize(right > 0 ? right : -right);
      if ((relativeRows_ || down == 0) && vertical + horizontal < absoluteMoveSize(row, column)) {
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
    moved_ = true;
  }

  void counted(int count, char final) {
    moved_ = true;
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
  // The stateless diff keeps its old moves (rows always absolute).
  bool relativeRows_ = false;
  bool moved_ = false;
  bool wroteCells_ = false;
};

}  // namespace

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

// The frame when nothing but the cells is known of the terminal; `after`
// gets what the terminal holds once the bytes are written.
std::string statelessFrame(const Screen* shown, const Screen& wanted, CursorShape cursor, GlyphMode mode,
                           TerminalState& after) {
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
  writer.saveTo(after);
  after.visible = cursor != CursorShape::Hidden;
  after.shape.reset();
  if (cursor != CursorShape::Hidden) after.shape = cursor;
  return std::move(writer.bytes());
}

}  // namespace

std::string renderDiff(const Screen* shown, const Screen& wanted, CursorShape cursor, GlyphMode mode) {
  TerminalState after;
  return statelessFrame(shown, wanted, cursor, mode, after);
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

std::string Renderer::full(const Screen& wanted, CursorShape cursor) {
  std::string bytes = statelessFrame(nullptr, wanted, cursor, mode_, state_);
  if (!shown_ || &wanted != &*shown_) shown_ = wanted;  // a repaint passes shown_ itself
  shownCursor_ = cursor;
  fresh_ = false;
  return bytes;
}

std::string Renderer::frame(const Screen& wanted, CursorShape cursor) {
  if (fresh_ || !shown_) return full(wanted, cursor);
  FrameWriter writer(mode_, wanted);
  writer.startFrom(state_);
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell& cell = wanted.cell(row, column);
      if (cell.known && !(shown_->cell(row, column) == cell)) writer.put(row, column, cell);
    }
  }
  // G0 goes back to ASCII at the end of every frame, as anything else that
  // writes to the terminal between frames expects; typed text needs no switch.
  writer.charset(false);
  const CellPosition at = shownCursorOf(wanted);
  writer.travel(at.row, at.column);

  // The cursor is hidden while the frame draws only when the frame both
  // writes cells and moves the cursor: then the cursor would stand, between
  // two sequences, somewhere other than where it ends. A frame written in
  // place (characters from the cursor on, ending where the cursor belongs)
  // or one that only moves the cursor goes out in one write, which
  // terminals take in whole, and hiding it would cost 12 bytes for nothing.
  std::string bytes;
  if (state_.visible && (cursor == CursorShape::Hidden || (writer.wroteCells() && writer.moved()))) {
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

std::string Renderer::repaint() {
  if (!shown_) return {};
  return full(*shown_, shownCursor_);
}

}  // namespace hiscat
