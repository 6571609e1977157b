/*
 * Draws a box border in code page 437 characters: drawFrame walks the edges and hands every cell
 * to drawCell, which moves the cursor there and then writes.
 */
#include "console/frames.hpp"

#include <string_view>

namespace hiscat {

namespace {
constexpr unsigned char Horizontal = 205;
constexpr unsigned char Vertical = 186;
constexpr unsigned char TopLeft = 201;
constexpr unsigned char TopRight = 187;
constexpr unsigned char BottomLeft = 200;
constexpr unsigned char BottomRight = 188;
}  // namespace

void drawCell(Console& console, int row, int column, unsigned char code) {
  const char cell = static_cast<char>(code);
  console.moveTo(row, column);
  console.writeLine(std::string_view(&cell, 1));
}

void drawFrame(Console& console, const FrameBox& frame) {
  for (int column = frame.left; column <= frame.right; ++column) {
    drawCell(console, frame.top, column, Horizontal);
    drawCell(console, frame.bottom, column, Horizontal);
  }
  for (int row = frame.top; row <= frame.bottom; ++row) {
    drawCell(console, row, frame.left, Vertical);
    drawCell(console, row, frame.right, Vertical);
  }
  // The corners come last because both loops above run over them: the cell at top, left has by now
  // held 205 and then 186, and ends as 201.
  drawCell(console, frame.top, frame.left, TopLeft);
  drawCell(console, frame.top, frame.right, TopRight);
  drawCell(console, frame.bottom, frame.left, BottomLeft);
  drawCell(console, frame.bottom, frame.right, BottomRight);
}

}  // namespace hiscat
