/*
 * Holds an expected terminal screen as a grid of code points, with a parallel grid of ignore flags
 * and an optional cursor position. The drawing calls return the picture itself, so they chain, and
 * a later one overwrites cells an earlier one set. Rows and columns count from 1 at the interface
 * and are shifted to 0-based at each grid access. Both comparisons read the session's current
 * screen without waiting for output.
 */
#include "screen_picture.hpp"

#include <sstream>
#include <stdexcept>

namespace hiscat::e2e {

ScreenPicture::ScreenPicture(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows), std::u32string(static_cast<std::size_t>(columns), U' ')),
      ignored_(static_cast<std::size_t>(rows), std::vector<bool>(static_cast<std::size_t>(columns))) {}

ScreenPicture ScreenPicture::fromRows(const std::vector<std::string>& rows, int rowCount, int columns) {
  if (static_cast<int>(rows.size()) > rowCount) throw std::logic_error("too many rows");
  ScreenPicture picture(rowCount, columns);
  for (std::size_t i = 0; i < rows.size(); ++i) picture.text(static_cast<int>(i) + 1, 1, rows[i]);
  return picture;
}

// Each code point takes one cell. The range is checked before the first write, so a throw leaves
// the picture unchanged: with 80 columns, two glyphs at column 79 fit (78 + 2 = 80), three do not.
ScreenPicture& ScreenPicture::text(int row, int column, std::string_view utf8) {
  std::u32string glyphs = fromUtf8(utf8);
  if (row < 1 || row > rows_ || column < 1 || column - 1 + static_cast<int>(glyphs.size()) > columns_) {
    throw std::logic_error("text outside the picture at row " + std::to_string(row) + ": " + std::string(utf8));
  }
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1) + i] = glyphs[i];
  }
  return *this;
}

// Going through text() gives single glyphs, and so frame(), the same range check.
ScreenPicture& ScreenPicture::put(int row, int column, char32_t glyph) { return text(row, column, toUtf8(glyph)); }

ScreenPicture& ScreenPicture::frame(int top, int bottom, int left, int right) {
  for (int column = left; column <= right; ++column) {
    put(top, column, U'═');
    put(bottom, column, U'═');
  }
  for (int row = top; row <= bottom; ++row) {
    put(row, left, U'║');
    put(row, right, U'║');
  }
  // Corners come last because both loops above have written edge glyphs over them.
  put(top, left, U'╔');
  put(top, right, U'╗');
  put(bottom, left, U'╚');
  put(bottom, right, U'╝');
  return *this;
}

// Nothing is range-checked here, unlike in text(): the caller must keep row and columns inside the
// picture. A fromColumn past toColumn marks nothing.
ScreenPicture& ScreenPicture::ignore(int row, int fromColumn, int toColumn) {
  for (int column = fromColumn; column <= toColumn; ++column) {
    ignored_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = true;
  }
  return *this;
}

ScreenPicture& ScreenPicture::cursorAt(int row, int column) {
  cursor_ = CursorPosition{row, column};
  return *this;
}

char32_t ScreenPicture::at(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

bool ScreenPicture::ignored(int row, int column) const {
  return ignored_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string ScreenPicture::row(int row) const {
  std::u32string text = cells_[static_cast<std::size_t>(row - 1)];
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return toUtf8(text);
}

bool ScreenPicture::matches(const PtySession& session) const {
  // Comparing sizes first keeps the loops within both grids.
  if (session.rows() != rows_ || session.columns() != columns_) return false;
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c) {
      if (!ignored(r, c) && session.cell(r, c) != at(r, c)) return false;
    }
  }
  // Without an expected cursor, any position matches.
  return !cursor_ || session.cursor() == *cursor_;
}

std::string ScreenPicture::differences(const PtySession& session) const {
  std::ostringstream out;
  for (int r = 1; r <= rows_; ++r) {
    // Columns start at 1, so 0 can mean that no difference was found.
    int first = 0;
    for (int c = 1; c <= columns_ && first == 0; ++c) {
      if (!ignored(r, c) && session.cell(r, c) != at(r, c)) first = c;
    }
    if (first == 0) continue;
    std::string label = "row " + std::to_string(r);
    label.resize(7, ' ');
    // The rows are printed whole, ignored cells included, so more than the reported column may
    // look different.
    out << label << "(first difference at column " << first << ")\n"
        << "  expected |" << row(r) << "|\n"
        << "  actual   |" << session.row(r) << "|\n";
  }
  if (cursor_ && session.cursor() != *cursor_) {
    out << "cursor: expected row " << cursor_->row << " column " << cursor_->column << ", actual row "
        << session.cursor().row << " column " << session.cursor().column << "\n";
  }
  // Added only after a difference, so a match still gives an empty string.
  if (!out.str().empty()) {
    out << "whole actual screen:\n";
    for (int r = 1; r <= rows_; ++r) {
      std::string label = std::to_string(r);
      label.insert(0, 3 - label.size(), ' ');
      out << label << " |" << session.row(r) << "\n";
    }
  }
  return out.str();
}

}  // namespace hiscat::e2e
