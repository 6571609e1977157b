#pragma once
// A small model of the terminal that reads the renderer's bytes back: it
// tells control sequences from cell characters, refuses every byte a cell
// must never carry (below 32, 127, and in UTF-8 the C1 controls U+0080 to
// U+009F), and checks that the frame leaves each known cell showing its glyph.
// No colour is ever set: SGR takes only the reset and the blink. An erase
// (ESC [ n X) blanks cells and drops the blink, so it must stay within the
// row and fit the blank cells it makes; the whole window (ESC [ 2 J) is
// cleared only with the pen reset.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.hpp"
#include "term/cp437.hpp"
#include "term/render.hpp"
#include "term/screen.hpp"

namespace hiscat::fuzz {

class TerminalModel {
 public:
  explicit TerminalModel(GlyphMode mode) : mode_(mode) {}

  // Applies one frame's bytes, rendered for `wanted` with this cursor. The
  // place, visibility and shape of the cursor, and the character set, carry
  // over from the frames before, as on a terminal.
  void apply(std::string_view bytes, const Screen& wanted, CursorShape cursor) {
    bytes_ = bytes;
    at_ = 0;
    while (at_ < bytes_.size()) {
      const auto b = static_cast<std::uint8_t>(bytes_[at_]);
      if (b == 0x1b) {
        escape(wanted);
      } else {
        cellCharacter(wanted);
      }
    }
    require(!graphics_, "a frame ends with ASCII in G0");
    for (int row = 1; row <= Screen::Rows; ++row) {
      for (int column = 1; column <= Screen::Columns; ++column) {
        const Cell& cell = wanted.cell(row, column);
        if (cell.known) require(shown(row, column) == expected(cell.code), "every known cell shows its glyph");
      }
    }
    require(cursorShown_ == (cursor != CursorShape::Hidden), "the cursor is shown unless it is hidden");
    if (cursorShown_) require(shape_ == cursor, "the cursor is shown in its shape");
    int row = wanted.cursorRow();
    int column = wanted.cursorColumn();
    if (column > Screen::Columns) {
      if (row < Screen::Rows) {
        ++row;
        column = 1;
      } else {
        column = Screen::Columns;
      }
    }
    require(row_ == row && column_ == column, "the cursor ends where the model's cursor is");
  }

 private:
  std::uint8_t byte() {
    require(at_ < bytes_.size(), "no escape sequence is cut off");
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }

  void escape(const Screen& wanted) {
    ++at_;
    const std::uint8_t kind = byte();
    if (kind == '(') {
      const std::uint8_t set = byte();
      require(set == '0' || set == 'B', "G0 is DEC graphics or ASCII");
      require(mode_ == GlyphMode::DecGraphics, "UTF-8 frames never switch G0");
      graphics_ = set == '0';
      return;
    }
    require(kind == '[', "only CSI and charset sequences are sent");
    std::string parameters;
    std::string intermediates;
    std::uint8_t b = byte();
    while (b >= 0x30 && b <= 0x3f) {
      parameters += static_cast<char>(b);
      b = byte();
    }
    while (b >= 0x20 && b <= 0x2f) {
      intermediates += static_cast<char>(b);
      b = byte();
    }
    require(b >= 0x40 && b <= 0x7e, "a CSI ends with a final byte");
    require(intermediates.empty() || b == 'q', "intermediate bytes only in a cursor shape");
    switch (b) {
      case 'H':
      case 'f': {
        // Row and column, each 1 when left out.
        const std::size_t semicolon = parameters.find(';');
        row_ = number(parameters.substr(0, semicolon), 1);
        column_ = semicolon == std::string::npos ? 1 : number(parameters.substr(semicolon + 1), 1);
        requireOnScreen();
        break;
      }
      case 'A':
      case 'B':
      case 'C':
      case 'D': {
        require(row_ != 0, "a relative move starts from a known place");
        const int count = number(parameters, 1);
        if (b == 'A') row_ -= count;
        if (b == 'B') row_ += count;
        if (b == 'C') column_ += count;
        if (b == 'D') column_ -= count;
        requireOnScreen();
        break;
      }
      case 'G':
        require(row_ != 0, "a column move starts from a known row");
        column_ = number(parameters, 1);
        requireOnScreen();
        break;
      case 'h':
      case 'l':
        require(parameters == "?25", "only the cursor is shown or hidden");
        cursorShown_ = b == 'h';
        break;
      case 'm':
        require(parameters.find_first_not_of("0123456789;") == std::string::npos, "colours are plain SGR parameters");
        penColours(parameters);
        break;
      case 'X': erase(number(parameters, 1), wanted); break;
      case 'J':
        require(parameters == "2" && !blinking_, "only the whole window is cleared, with the pen reset");
        std::fill(std::begin(cells_), std::end(cells_), pack(false, " "));
        break;
      case 'q':
        require(intermediates == " " && (parameters == "1" || parameters == "3"), "block or underline cursor");
        shape_ = parameters == "1" ? CursorShape::Block : CursorShape::Underline;
        break;
      default: broken("an unexpected control sequence");
    }
  }

  // The pen: SGR 0 (or none) resets it, 5 makes it blink; any colour
  // parameter is refused, as the terminal's own colours are the screen's.
  void penColours(const std::string& parameters) {
    std::size_t from = 0;
    while (from <= parameters.size()) {
      const std::size_t to = std::min(parameters.find(';', from), parameters.size());
      const int value = number(parameters.substr(from, to - from), 0);
      require(value == 0 || value == 5, "no colour is ever set: SGR resets or blinks");
      blinking_ = value == 5;
      from = to + 1;
    }
  }

  void erase(int count, const Screen& wanted) {
    require(row_ != 0, "an erase starts from a known place");
    require(count >= 1 && column_ + count - 1 <= Screen::Columns, "an erase stays inside the 80 x 25 cells");
    for (int column = column_; column < column_ + count; ++column) {
      const Cell& cell = wanted.cell(row_, column);
      require(cell.known, "only known cells are sent");
      require(cell.code == ' ' && cell.foreground < 16 && !blinking_, "an erased cell is a blank, not blinking");
      cells_[index(row_, column)] = pack(false, " ");
    }
  }

  static int number(const std::string& digits, int absent) {
    if (digits.empty()) return absent;
    require(digits.size() <= 4 && digits.find_first_not_of("0123456789") == std::string::npos,
            "a sequence parameter is a small number");
    return std::stoi(digits);
  }

  void requireOnScreen() const {
    require(row_ >= 1 && row_ <= Screen::Rows && column_ >= 1 && column_ <= Screen::Columns,
            "the cursor is only put inside the 80 x 25 cells");
  }

  void cellCharacter(const Screen& wanted) {
    const std::size_t start = at_;
    const std::uint8_t lead = byte();
    if (mode_ == GlyphMode::DecGraphics) {
      require(lead >= 32 && lead < 127, "DEC graphics frames send printable ASCII only");
    } else {
      std::size_t length = 1;
      char32_t scalar = lead;
      if (lead >= 0x80) {
        require(lead >= 0xc2 && lead <= 0xef, "a cell character is UTF-8 of the Basic Multilingual Plane");
        length = lead >= 0xe0 ? 3 : 2;
        scalar = lead & (length == 3 ? 0x0f : 0x1f);
        for (std::size_t i = 1; i < length; ++i) {
          const std::uint8_t next = byte();
          require((next & 0xc0) == 0x80, "UTF-8 continuation bytes");
          scalar = (scalar << 6) | (next & 0x3f);
        }
        require(length == 2 || scalar >= 0x800, "no overlong UTF-8");
      }
      require(scalar >= 32 && scalar != 127 && !(scalar >= 0x80 && scalar <= 0x9f),
              "no control character is sent for a cell");
    }
    require(row_ >= 1 && row_ <= Screen::Rows && column_ >= 1 && column_ <= Screen::Columns,
            "a cell character is written inside the 80 x 25 cells");
    require(wanted.cell(row_, column_).known, "only known cells are sent");
    cells_[index(row_, column_)] = pack(graphics_, bytes_.substr(start, at_ - start));
    ++column_;
    // The renderer always places the cell after column 80 itself.
    if (column_ > Screen::Columns) row_ = 0;
  }

  // A glyph as one number: its bytes (at most 3) and the character set.
  static std::uint32_t pack(bool graphics, std::string_view bytes) {
    std::uint32_t glyph = graphics ? 1u << 31 : 1u << 30;
    for (char c : bytes) glyph = (glyph & 0xff000000u) | ((glyph << 8) & 0x00ffffffu) | static_cast<std::uint8_t>(c);
    return glyph;
  }

  std::uint32_t expected(std::uint8_t code) const {
    if (mode_ == GlyphMode::Utf8) return pack(false, cp437ToUtf8(code));
    if (auto graphic = decGraphicsChar(code)) return pack(true, std::string_view(&*graphic, 1));
    if (code == 0 || code == 255) return pack(false, " ");
    if (code >= 32 && code < 127) {
      const char c = static_cast<char>(code);
      return pack(false, std::string_view(&c, 1));
    }
    return pack(false, "?");
  }

  std::uint32_t shown(int row, int column) const { return cells_[index(row, column)]; }
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * Screen::Columns + (column - 1));
  }

  GlyphMode mode_;
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::array<std::uint32_t, Screen::Rows * Screen::Columns> cells_{};  // 0: never written
  int row_ = 0;  // 0: not placed since the last write past column 80
  int column_ = 0;
  bool graphics_ = false;
  bool blinking_ = false;  // the pen's blink, the one attribute it carries
  // The terminal's cursor, which lasts from frame to frame.
  bool cursorShown_ = false;
  CursorShape shape_ = CursorShape::Hidden;  // Hidden: not set yet
};

}  // namespace hiscat::fuzz
