#include "support/virtual_terminal.hpp"

#include <optional>
#include <string>
#include <utility>

#include "term/cp437.hpp"

namespace hiscat::testing {

namespace {

// The bytes xterm sends for a key (Ctrl+Enter with modifyOtherKeys set).
std::string xtermBytes(Key key, std::uint8_t code) {
  switch (key) {
    case Key::Character: return std::string(1, static_cast<char>(code));
    case Key::Enter: return "\r";
    case Key::CtrlEnter: return "\x1b[27;5;13~";
    case Key::CtrlT: return "\x14";
    case Key::Tab: return "\t";
    case Key::Backspace: return "\x7f";
    case Key::Delete: return "\x1b[3~";
    case Key::Insert: return "\x1b[2~";
    case Key::Left: return "\x1b[D";
    case Key::Right: return "\x1b[C";
    case Key::Up: return "\x1b[A";
    case Key::Down: return "\x1b[B";
    case Key::Home: return "\x1b[H";
    case Key::End: return "\x1b[F";
    case Key::PageUp: return "\x1b[5~";
    case Key::PageDown: return "\x1b[6~";
    case Key::CtrlLeft: return "\x1b[1;5D";
    case Key::CtrlRight: return "\x1b[1;5C";
    case Key::CtrlEnd: return "\x1b[1;5F";
    case Key::Escape: return "\x1b";
    case Key::Function: {
      static constexpr const char* Keys[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",
                                             "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                             "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
      return code >= 1 && code <= 12 ? Keys[code - 1] : "\x1b[99~";
    }
    case Key::Break: return "\x03";
    case Key::Suspend: return "\x1a";
    case Key::Unknown:
    case Key::EndOfInput: break;
  }
  return "\x1b[99~";  // a key no table names
}

}  // namespace

void VirtualTerminal::decodeInto(std::deque<KeyEvent>& keys, std::string_view bytes) {
  decoder_.feed(bytes);
  decoder_.expire();
  while (std::optional<KeyEvent> key = decoder_.next()) keys.push_back(*key);
}

VirtualTerminal& VirtualTerminal::type(std::string_view bytes) {
  decodeInto(keys_, bytes);
  return *this;
}

VirtualTerminal& VirtualTerminal::press(Key key, std::uint8_t code) {
  if (key == Key::EndOfInput) return endInput();
  decodeInto(keys_, xtermBytes(key, code));
  return *this;
}

VirtualTerminal& VirtualTerminal::endInput() {
  keys_.push_back(KeyEvent{Key::EndOfInput, 0});
  return *this;
}

VirtualTerminal& VirtualTerminal::pressAfterDiscard(Key key, std::uint8_t code) {
  if (key == Key::EndOfInput) {
    afterDiscard_.push_back(KeyEvent{Key::EndOfInput, 0});
  } else {
    decodeInto(afterDiscard_, xtermBytes(key, code));
  }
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
