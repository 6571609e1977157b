#include "console/render.hpp"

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

class FrameWriter {
 public:
  explicit FrameWriter(GlyphMode mode) : mode_(mode) {}

  void put(int row, int column, const Cell& cell) {
    if (row != row_ || column != column_) moveTo(row, column);
    pen(cell.foreground, cell.background);
    glyph(cell.code);
    // After column 80 terminals differ (pending wrap, or a wider screen), so
    // the next cell is always placed explicitly.
    column_ = column + 1;
    if (column == Screen::Columns) row_ = 0;
  }

  void finish(int row, int column, CursorShape cursor) {
    charset(false);
    // Past the right edge of a full row the next character goes to the
    // start of the next row, so that is where the cursor is shown.
    if (column > Screen::Columns) {
      if (row < Screen::Rows) {
        ++row;
        column = 1;
      } else {
        column = Screen::Columns;
      }
    }
    moveTo(row, column);
    if (cursor != CursorShape::Hidden) {
      out_ += cursor == CursorShape::Block ? BlockCursor : UnderlineCursor;
      out_ += ShowCursor;
    }
  }

  std::string& bytes() { return out_; }

 private:
  void moveTo(int row, int column) {
    out_ += "\x1b[";
    out_ += std::to_string(row);
    out_ += ';';
    out_ += std::to_string(column);
    out_ += 'H';
    row_ = row;
    column_ = column;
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
  FrameWriter writer(mode);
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
  writer.finish(wanted.cursorRow(), wanted.cursorColumn(), cursor);
  return std::move(writer.bytes());
}

std::string Renderer::frame(const Screen& wanted, CursorShape cursor) {
  if (!fresh_ && shown_ && shownCursor_ == cursor && shown_->cursorRow() == wanted.cursorRow() &&
      shown_->cursorColumn() == wanted.cursorColumn() && sameCells(*shown_, wanted)) {
    return {};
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
