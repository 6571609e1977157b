/*
 * Runs terminal output through libvterm so that a test can check the resulting picture. Bytes
 * given to play() update libvterm's own screen and state, which cell(), glyph() and cursor() read
 * on demand. Cursor visibility and shape arrive through a callback instead and are kept here, as
 * are the rows that leave the top, which a growing window takes back.
 */
#pragma once
// A libvterm terminal to play renderer bytes into and read back cell by
// cell, with the cursor's place, visibility and shape.

#include <vterm.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace hiscat {

class VtermEmulator {
 public:
  VtermEmulator(int rows, int columns) : vt_(vterm_new(rows, columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    callbacks_.settermprop = &VtermEmulator::onTermProp;
    // Rows a smaller window pushes off the top come back when it grows, as
    // in xterm and urxvt.
    callbacks_.sb_pushline = &VtermEmulator::onPushLine;
    callbacks_.sb_popline = &VtermEmulator::onPopLine;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Comes after the callbacks are set, because the reset reports the starting cursor properties
    // through onTermProp.
    vterm_screen_reset(screen_, 1);
  }
  // libvterm holds the address of this object and of callbacks_, so a copy would still be reported
  // to the original.
  VtermEmulator(const VtermEmulator&) = delete;
  VtermEmulator& operator=(const VtermEmulator&) = delete;

  void play(std::string_view bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  // The window resized, as a user drags it.
  void resize(int rows, int columns) { vterm_set_size(vt_.get(), rows, columns); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    // Places count from 1 here and from 0 in libvterm: cell(1, 1) reads {0, 0}.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
  char32_t glyph(int row, int column) const {
    const char32_t c = cell(row, column).chars[0];
    return c == 0 ? U' ' : c;
  }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return {pos.row + 1, pos.col + 1};
  }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermEmulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }
  static int onPushLine(int columns, const VTermScreenCell* cells, void* user) {
    static_cast<VtermEmulator*>(user)->scrollback_.emplace_back(cells, cells + columns);
    return 1;
  }
  static int onPopLine(int columns, VTermScreenCell* cells, void* user) {
    auto& scrollback = static_cast<VtermEmulator*>(user)->scrollback_;
    // 0 tells libvterm that there is no row to bring back.
    if (scrollback.empty()) return 0;
    const std::vector<VTermScreenCell>& line = scrollback.back();
    for (int column = 0; column < columns; ++column) {
      // A row saved 80 wide and taken back at 100 gets 20 blank cells; one saved wider loses its
      // right end.
      cells[column] =
          column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)] : VTermScreenCell{};
    }
    scrollback.pop_back();
    return 1;
  }

  std::vector<std::vector<VTermScreenCell>> scrollback_;
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
};

}  // namespace hiscat
