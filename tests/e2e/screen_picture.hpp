#pragma once
// An expected screen, built from literal rows or by placing texts, frames
// and shade cells, and compared with what the terminal shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.hpp"

namespace hiscat::e2e {

class ScreenPicture {
 public:
  explicit ScreenPicture(int rows = 25, int columns = 80);
  // Literal rows from row 1; rows not given are blank.
  static ScreenPicture fromRows(const std::vector<std::string>& rows, int rowCount = 25, int columns = 80);

  // Overwrites cells from (row, column); the text must fit on the row.
  ScreenPicture& text(int row, int column, std::string_view utf8);
  // Double-line frame, border cells only.
  ScreenPicture& frame(int top, int bottom, int left, int right);
  ScreenPicture& put(int row, int column, char32_t glyph);
  // Cells left out of the comparison.
  ScreenPicture& ignore(int row, int fromColumn, int toColumn);
  ScreenPicture& cursorAt(int row, int column);
  ScreenPicture& anyCursor() {
    cursor_.reset();
    return *this;
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  char32_t at(int row, int column) const;
  std::string row(int row) const;  // UTF-8, trailing blanks removed
  const std::optional<CursorPosition>& cursor() const { return cursor_; }

  bool matches(const PtySession& session) const;
  // Rows that differ, expected against actual, and the cursor; "" if none.
  std::string differences(const PtySession& session) const;

 private:
  bool ignored(int row, int column) const;

  int rows_;
  int columns_;
  std::vector<std::u32string> cells_;
  std::vector<std::vector<bool>> ignored_;
  std::optional<CursorPosition> cursor_;
};

// The four frames of the program.
inline constexpr int MenuTop = 6, MenuBottom = 20, MenuLeft = 17, MenuRight = 63;
inline constexpr int HelpTop = 6, HelpBottom = 17, HelpLeft = 3, HelpRight = 50;
inline constexpr int PlotTop = 2, PlotBottom = 23, PlotLeft = 2, PlotRight = 54;
inline constexpr int PanelTop = 2, PanelBottom = 23, PanelLeft = 56, PanelRight = 78;

inline constexpr char32_t Shade = U'\u2592';  // medium shade, code 177

}  // namespace hiscat::e2e
