#include "term/plain_text_screens.hpp"

#include "term/cp437.hpp"

namespace hiscat {

namespace {

constexpr char FormFeed = '\f';

bool isBlankCode(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

}  // namespace

char asciiStandIn(std::uint8_t code) {
  if (code >= 32 && code < 127) return static_cast<char>(code);
  if (isBlankCode(code)) return ' ';
  // The DEC graphics letters the terminal would be sent name the shape.
  if (const auto graphic = decGraphicsChar(code)) {
    switch (*graphic) {
      case 'a': return '#';  // the shades
      case 'q': return '-';
      case 'x': return '|';
      default: return '+';  // corners and junctions
    }
  }
  if (code >= 219 && code <= 223) return '#';  // the solid blocks
  return '?';
}

std::string PlainTextScreens::text(const Screen& screen, GlyphMode mode) {
  // At most three bytes a cell (UTF-8 of the code page), a line end a row;
  // put together in place, since a screen is written at every key.
  char buffer[Screen::Rows * (Screen::Columns * 3 + 1) + 2];
  char* out = buffer;
  for (int row = 1; row <= Screen::Rows; ++row) {
    int last = Screen::Columns;
    // A cell never written holds nothing the program knows: a blank.
    const auto blank = [&](int column) {
      const Cell& cell = screen.cell(row, column);
      return !cell.known || isBlankCode(cell.code);
    };
    while (last > 0 && blank(last)) --last;
    for (int column = 1; column <= last; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (!cell.known || isBlankCode(cell.code)) {
        *out++ = ' ';
      } else if (mode == GlyphMode::Utf8) {
        for (const char byte : cp437ToUtf8(cell.code)) *out++ = byte;
      } else {
        *out++ = asciiStandIn(cell.code);
      }
    }
    *out++ = '\n';
  }
  *out++ = FormFeed;
  *out++ = '\n';
  return std::string(buffer, out);
}

std::string PlainTextScreens::frame(const Screen& screen, CursorShape) {
  std::string next = text(screen, mode_);
  if (next == written_) return {};
  written_ = next;
  return next;
}

}  // namespace hiscat
