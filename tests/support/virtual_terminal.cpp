#include "support/virtual_terminal.hpp"

#include <utility>

#include "console/cp437.hpp"

namespace hiscat::testing {

VirtualTerminal& VirtualTerminal::type(std::string_view text) {
  for (char c : text) keys_.push_back(KeyEvent{Key::Character, static_cast<std::uint8_t>(c)});
  return *this;
}

VirtualTerminal& VirtualTerminal::press(Key key, std::uint8_t code) {
  keys_.push_back(KeyEvent{key, code});
  return *this;
}

VirtualTerminal& VirtualTerminal::pressAfterDiscard(Key key, std::uint8_t code) {
  afterDiscard_.push_back(KeyEvent{key, code});
  return *this;
}

void VirtualTerminal::discardTypedKeys() {
  ++discards_;
  keys_ = std::move(afterDiscard_);
  afterDiscard_.clear();
}

void VirtualTerminal::present(const Screen& screen, CursorShape cursor) {
  ++presents_;
  lastCursor_ = cursor;
  frames_.push_back(Frame{cursor, screen.cursorRow(), screen.cursorColumn()});
  presentedScreen_ = screen;
}

std::optional<KeyEvent> VirtualTerminal::readKey(bool wait) {
  if (breakCountdown_ == 0) {
    breakCountdown_ = -1;
    breakPending_ = true;
  }
  if (breakPending_) {
    breakPending_ = false;
    return KeyEvent{Key::Break, 0};
  }
  if (keys_.empty()) {
    if (!wait) return std::nullopt;
    return KeyEvent{Key::EndOfInput, 0};
  }
  if (breakCountdown_ > 0) --breakCountdown_;
  KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

bool VirtualTerminal::takeBreak() {
  if (breakCountdown_ == 0) {
    breakCountdown_ = -1;
    return true;
  }
  return false;
}

std::string screenRow(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::Columns; ++column) {
    text += cp437ToUtf8(screen.cell(row, column).code);
  }
  return text;
}

std::string joinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i != 0) text += '\n';
    text += rows[i];
  }
  return text;
}

std::string screenText(const Screen& screen, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string line = screenRow(screen, row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (row != first) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace hiscat::testing
